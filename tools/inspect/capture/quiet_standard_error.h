#pragma once

namespace vtx::inspect::capture {

// Sends what this process writes to standard error to the null device for its life, for the
// commands a capture runs only for what they read; their own account of the machine is not the
// capture's. Should the null device not open, standard error stays as it is.
class QuietStandardError {
 public:
  QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
  ~QuietStandardError();

  // Standard error as it was, for its life: for what the tool must say while the commands run
  // (that it waits for a file another process holds locked).
  class Heard {
   public:
    explicit Heard(const QuietStandardError& quiet);
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;
    ~Heard();

   private:
    bool restored_ = false;
  };

 private:
  int saved_ = -1;
};

}  // namespace vtx::inspect::capture
