#pragma once

// The ISO 639 language and ISO 3166 country names that Windows' GetLocaleInfoA answers for
// locale identifiers, as Wine 8 answers them. The locale port test checks every row against the
// backend of the platform it runs on: under Wine against the system itself, natively against the
// ICU-based backend. Both passing means the two backends agree on every row. A row with empty
// names is an identifier that Windows does not know: both queries fail.
//
// The identifiers where the two disagree are left out and listed here instead: 0x081A and 0x0C1A
// (Serbian of Serbia and Montenegro, which Wine 8 no longer knows), 0x7C04 (neutral traditional
// Chinese: Wine says HK, ICU's likely country is TW), 0x0492 (Central Kurdish: Windows' "ku",
// ICU's "ckb"), 0x048C (Dari: "prs" against ICU's "fa") and the Quechua locales ("quz" against
// "qu"). The default-locale aliases (0x0400, 0x0800) answer whatever the process's locale is and
// are tested apart.

#include <cstdint>

namespace vtx::test {

struct LocaleNamesRow {
  std::uint32_t lcid;
  const char* language;
  const char* country;
};

inline constexpr LocaleNamesRow kLocaleNames[] = {
    {0x0401, "ar", "SA"},   // Arabic, Saudi Arabia
    {0x0402, "bg", "BG"},   // Bulgarian
    {0x0403, "ca", "ES"},   // Catalan
    {0x0404, "zh", "TW"},   // Chinese, Taiwan
    {0x0405, "cs", "CZ"},   // Czech
    {0x0406, "da", "DK"},   // Danish
    {0x0407, "de", "DE"},   // German, Germany
    {0x0408, "el", "GR"},   // Greek
    {0x0409, "en", "US"},   // English, United States
    {0x040A, "es", "ES"},   // Spanish, traditional sort
    {0x040B, "fi", "FI"},   // Finnish
    {0x040C, "fr", "FR"},   // French, France
    {0x040D, "he", "IL"},   // Hebrew
    {0x040E, "hu", "HU"},   // Hungarian
    {0x040F, "is", "IS"},   // Icelandic
    {0x0410, "it", "IT"},   // Italian
    {0x0411, "ja", "JP"},   // Japanese
    {0x0412, "ko", "KR"},   // Korean
    {0x0413, "nl", "NL"},   // Dutch, Netherlands
    {0x0414, "nb", "NO"},   // Norwegian Bokmal
    {0x0415, "pl", "PL"},   // Polish
    {0x0416, "pt", "BR"},   // Portuguese, Brazil
    {0x0418, "ro", "RO"},   // Romanian
    {0x0419, "ru", "RU"},   // Russian
    {0x041A, "hr", "HR"},   // Croatian
    {0x041B, "sk", "SK"},   // Slovak
    {0x041C, "sq", "AL"},   // Albanian
    {0x041D, "sv", "SE"},   // Swedish
    {0x041E, "th", "TH"},   // Thai
    {0x041F, "tr", "TR"},   // Turkish
    {0x0420, "ur", "PK"},   // Urdu
    {0x0421, "id", "ID"},   // Indonesian
    {0x0422, "uk", "UA"},   // Ukrainian
    {0x0423, "be", "BY"},   // Belarusian
    {0x0424, "sl", "SI"},   // Slovenian
    {0x0425, "et", "EE"},   // Estonian
    {0x0426, "lv", "LV"},   // Latvian
    {0x0427, "lt", "LT"},   // Lithuanian
    {0x0429, "fa", "IR"},   // Persian
    {0x042A, "vi", "VN"},   // Vietnamese
    {0x042D, "eu", "ES"},   // Basque
    {0x042F, "mk", "MK"},   // Macedonian
    {0x0436, "af", "ZA"},   // Afrikaans
    {0x0437, "ka", "GE"},   // Georgian
    {0x0439, "hi", "IN"},   // Hindi
    {0x043E, "ms", "MY"},   // Malay, Malaysia
    {0x043F, "kk", "KZ"},   // Kazakh
    {0x0441, "sw", "KE"},   // Swahili
    {0x0443, "uz", "UZ"},   // Uzbek, Latin
    {0x0445, "bn", "IN"},   // Bangla, India
    {0x0456, "gl", "ES"},   // Galician
    {0x0464, "fil", "PH"},  // Filipino: three letters
    {0x0475, "haw", "US"},  // Hawaiian: three letters
    {0x0804, "zh", "CN"},   // Chinese, China
    {0x0807, "de", "CH"},   // German, Switzerland
    {0x0809, "en", "GB"},   // English, United Kingdom
    {0x080A, "es", "MX"},   // Spanish, Mexico
    {0x080C, "fr", "BE"},   // French, Belgium
    {0x0810, "it", "CH"},   // Italian, Switzerland
    {0x0813, "nl", "BE"},   // Dutch, Belgium
    {0x0814, "nn", "NO"},   // Norwegian Nynorsk
    {0x0816, "pt", "PT"},   // Portuguese, Portugal
    {0x0843, "uz", "UZ"},   // Uzbek, Cyrillic
    {0x0C04, "zh", "HK"},   // Chinese, Hong Kong
    {0x0C07, "de", "AT"},   // German, Austria
    {0x0C09, "en", "AU"},   // English, Australia
    {0x0C0A, "es", "ES"},   // Spanish, modern sort
    {0x0C0C, "fr", "CA"},   // French, Canada
    {0x1009, "en", "CA"},   // English, Canada
    {0x100C, "fr", "CH"},   // French, Switzerland
    {0x1409, "en", "NZ"},   // English, New Zealand
    {0x1809, "en", "IE"},   // English, Ireland
    {0x1C09, "en", "ZA"},   // English, South Africa
    {0x241A, "sr", "RS"},   // Serbian, Latin, Serbia
    {0x281A, "sr", "RS"},   // Serbian, Cyrillic, Serbia
    {0x2C0A, "es", "AR"},   // Spanish, Argentina
    {0x4009, "en", "IN"},   // English, India
    {0x540A, "es", "US"},   // Spanish, United States
    {0x580A, "es", "419"},  // Spanish, Latin America: a numeric region
    {0x10407, "de", "DE"},  // German, phone book sort
    {0x0007, "de", "DE"},   // neutral German: its default country
    {0x0009, "en", "US"},   // neutral English
    {0x000C, "fr", "FR"},   // neutral French
    {0x0004, "zh", "CN"},   // neutral simplified Chinese
    {0x007F, "iv", "IV"},   // the invariant locale
    {0x1234, "", ""},       // a language and sublanguage that do not exist
    {0x00FF, "", ""},       // no such language
    {0x04FF, "", ""},       // no such language, default sublanguage
    {0xFC09, "", ""},       // English with an unknown sublanguage
    {0x10409, "", ""},      // English, United States with a sort order it does not have
    {0x12345, "", ""},      // unknown, with a sort order
    {0x1FFFF, "", ""},      // everything set below the sort bits
    {0x7FFFFFFF, "", ""},   // beyond the identifier's bits
    {0xFFFFFFFF, "", ""},   // -1 as an engine language
};

}  // namespace vtx::test
