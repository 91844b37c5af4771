#include "install_state/product_parts.h"

#include <gtest/gtest.h>

#include <ostream>

#include "loaded_state.h"
#include "platform/portable/utf_strings.h"

namespace vtx::provo {

void PrintTo(const PartEntry& entry, std::ostream* out) {
  *out << "{\"" << platform::portable::ToUtf8(entry.text) << "\", " << entry.version << ", " << entry.time << "}";
}

void PrintTo(const ProductPart& part, std::ostream* out) {
  *out << "{" << part.current_version << ", " << part.current_time << ", " << part.latest_version << ", "
       << part.latest_time << ", {";
  for (const auto& [name, value] : part.groups) *out << platform::portable::ToUtf8(name) << "=" << value << " ";
  *out << "}}";
}

namespace {

using namespace test_state;

constexpr std::uint32_t Packed(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  return major << 24 | minor << 16 | build;
}

TEST(PackPartVersion, TheEditionsReleaseTablesAtTheirBounds) {
  struct Case {
    std::int32_t edition;
    std::uint32_t v;
    std::uint32_t packed;
  };
  const Case cases[] = {
      {1, 0, Packed(5, 0, 0)},
      {2, 0, Packed(5, 0, 0)},
      {1, 720, Packed(5, 0, 720)},
      {3, 721, Packed(5, 1, 721)},
      {12, 909, Packed(5, 1, 909)},
      {1, 910, Packed(6, 0, 910)},
      {1, 1382, Packed(6, 0, 1382)},
      {1, 1383, Packed(7, 0, 1383)},
      {1, 1474, Packed(7, 0, 1474)},
      {1, 1475, Packed(8, 0, 1475)},
      {1, 1995, Packed(8, 0, 1995)},
      {1, 1996, Packed(9, 0, 1996)},
      {1, 2021, Packed(9, 0, 2021)},
      {1, 2022, Packed(10, 0, 2022)},
      {1, 2208, Packed(10, 0, 2208)},
      {1, 2209, Packed(10, 2, 2209)},
      {1, 2210, Packed(10, 2, 2210)},
      {1, 2214, Packed(10, 2, 2214)},
      {1, 2215, Packed(10, 3, 2215)},
      {12, 65535, Packed(10, 3, 65535)},
      {14, 2210, Packed(10, 0, 2210)},
      {14, 2504, Packed(10, 0, 2504)},
      {14, 2505, Packed(10, 2, 2505)},
      {14, 2506, Packed(10, 3, 2506)},
      {14, 65535, Packed(10, 3, 65535)},
      {5, 2210, Packed(8, 0, 2210)},
      {-1, 0, Packed(8, 0, 0)},
      {13, 65535, Packed(8, 0, 65535)},
      // Full versions already: left as they are.
      {1, 65536, 65536},
      {14, 0x0A030A8C, 0x0A030A8C},
      {1, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pack_part_version(c.v, c.edition), c.packed) << "edition " << c.edition << ", v " << c.v;
}

TEST(PartLists, OnlyProgramAndSetupArePackedAndOnlyThreeItemLinesCount) {
  const LoadedState loaded = LoadStateFile(
      "[Common]\nEdition=1\n"
      "[product.parts.current]\n"
      "program=Program,2210,1700000000\n"
      "vps=Definitions,5000,1700000300\n"
      "setup=Setup,70000,1\n"
      "iex=Engine,-1,t12\n"
      "label= spaced , +12,  77 tail\n"
      "two=a,1\n"
      "four=a,1,2,3\n"
      "[product.parts.latest]\n"
      "program=Program,2216,9\n"
      "setup=Setup,-1,9\n"
      "[product.groups]\n"
      "core=1\noff=0\nbad=x\n");
  ASSERT_TRUE(loaded.loaded);
  const SetupIni& setup = loaded.state->setup;
  EXPECT_EQ(setup.parts_current, (PartMap{
                                     {u"iex", {u"Engine", 0xFFFFFFFF, 0}},
                                     {u"label", {u" spaced ", 12, 77}},
                                     {u"program", {u"Program", Packed(10, 2, 2210), 1700000000}},
                                     {u"setup", {u"Setup", 70000, 1}},
                                     {u"vps", {u"Definitions", 5000, 1700000300}},
                                 }));
  EXPECT_EQ(setup.parts_latest, (PartMap{
                                    {u"program", {u"Program", Packed(10, 3, 2216), 9}},
                                    {u"setup", {u"Setup", 0xFFFFFFFF, 9}},
                                }));
  EXPECT_EQ(setup.groups, (GroupMap{{u"bad", false}, {u"core", true}, {u"off", false}}));

  // No per-product sections: built from the lists, with the packed versions.
  const ProductMap& products = setup.products;
  ASSERT_EQ(products.count(u"program"), 1u);
  ASSERT_EQ(products.count(u"vps"), 1u);
  EXPECT_EQ(products.size(), 2u);
  const ProductPartMap& program = products.at(u"program");
  const ProductPartMap& vps = products.at(u"vps");
  EXPECT_EQ(
      program.at(u"prg"),
      (ProductPart{Packed(10, 2, 2210), 1700000000, Packed(10, 3, 2216), 9, {{u"bad", 0}, {u"core", 1}, {u"off", 0}}}));
  EXPECT_EQ(program.at(u"setup"), (ProductPart{70000, 1, 0xFFFFFFFF, 9, {}}));
  EXPECT_EQ(program.count(u"label"), 1u);
  EXPECT_EQ(program.size(), 3u);
  EXPECT_EQ(vps.at(u"scanner"), (ProductPart{5000, 1700000300, 0, 0, {}}));
  EXPECT_EQ(vps.at(u"iex"), (ProductPart{0xFFFFFFFF, 0, 0, 0, {}}));
  EXPECT_EQ(vps.size(), 2u);
}

TEST(PartLists, NamesDifferingInLetterCaseAreOtherParts) {
  const LoadedState loaded =
      LoadStateFile("[Common]\nEdition=1\n[product.parts.current]\nProgram=P,2210,5\nSETUP=S,2210,6\nVps=V,7,8\n");
  ASSERT_TRUE(loaded.loaded);
  EXPECT_EQ(loaded.state->setup.parts_current,
            (PartMap{{u"Program", {u"P", 2210, 5}}, {u"SETUP", {u"S", 2210, 6}}, {u"Vps", {u"V", 7, 8}}}));
  EXPECT_EQ(
      loaded.state->setup.products,
      (ProductMap{{u"program",
                   {{u"Program", {2210, 5, 0, 0, {}}}, {u"SETUP", {2210, 6, 0, 0, {}}}, {u"Vps", {7, 8, 0, 0, {}}}}}}));
}

// "a_b" comes before "aB" without regard to case, after it unit by unit: the lists are read in
// the one order and kept in the other.
TEST(PartLists, EmptyItemsCountAndNamesInEitherOrderAreKept) {
  const LoadedState loaded = LoadStateFile(
      "[Common]\nEdition=1\n"
      "[product.parts.current]\n"
      "Zeta=Z,1,2\n"
      "alpha=,3,\n"
      "a_b=AB,4, 5\n"
      "aB=,0,-7\n"
      "one=abc\n"
      "empty=\n"
      "[product.groups]\n"
      "Zed=1\na_x=0\naX=-3\n");
  ASSERT_TRUE(loaded.loaded);
  const SetupIni& setup = loaded.state->setup;
  EXPECT_EQ(setup.parts_current, (PartMap{
                                     {u"Zeta", {u"Z", 1, 2}},
                                     {u"aB", {u"", 0, -7}},
                                     {u"a_b", {u"AB", 4, 5}},
                                     {u"alpha", {u"", 3, 0}},
                                 }));
  EXPECT_EQ(setup.groups, (GroupMap{{u"Zed", true}, {u"aX", true}, {u"a_x", false}}));
  EXPECT_EQ(setup.products, (ProductMap{{u"program",
                                         {{u"Zeta", {1, 2, 0, 0, {}}},
                                          {u"aB", {0, -7, 0, 0, {}}},
                                          {u"a_b", {4, 5, 0, 0, {}}},
                                          {u"alpha", {3, 0, 0, 0, {}}},
                                          {u"prg", {0, 0, 0, 0, {{u"Zed", 1}, {u"aX", 1}, {u"a_x", 0}}}}}}}));
}

TEST(Products, SynthesisedAsTheFlatListsImply) {
  const LoadedState loaded = LoadStateFile(
      "[Common]\nEdition=2\n"
      "[product.parts.current]\nprogram=P,0,1\nvps=D,5000,2\nfirewall=F,31,3\njrog2=J,4,4\n"
      "[product.groups]\nextras=1\n");
  ASSERT_TRUE(loaded.loaded);
  EXPECT_EQ(
      loaded.state->setup.products,
      (ProductMap{
          {u"program", {{u"firewall", {31, 3, 0, 0, {}}}, {u"prg", {Packed(5, 0, 0), 1, 0, 0, {{u"extras", 1}}}}}},
          {u"vps", {{u"jrog2", {4, 4, 0, 0, {}}}, {u"scanner", {5000, 2, 0, 0, {}}}}},
      }));
}

TEST(Products, PerProductSectionsAloneEvenWhenIncomplete) {
  const LoadedState loaded = LoadStateFile(
      "[product.parts.current]\nprogram=P,2210,1\nvps=D,5000,2\n"
      "[product.groups]\ncore=1\n"
      "[products.Program.prg.current]\nversion=7\ntime=70\n"
      "[products.Program.prg.groups]\ncore=3\nbad=x\n"
      "[PRODUCTS.vps.scanner.latest]\nversion=nine\nTIME=9 o'clock\n"
      "[products.vps.scanner.latest]\nversion=-2\n"
      "[products.empty]\n");
  ASSERT_TRUE(loaded.loaded);
  EXPECT_EQ(loaded.state->setup.products, (ProductMap{
                                              {u"Program", {{u"prg", {7, 70, 0, 0, {{u"bad", 0}, {u"core", 3}}}}}},
                                              {u"empty", {}},
                                              {u"vps", {{u"scanner", {0, 0, 0xFFFFFFFE, 9, {}}}}},
                                          }));
  // The flat lists are still read and packed.
  EXPECT_EQ(loaded.state->setup.parts_current.at(u"program").version, Packed(10, 2, 2210));
}

}  // namespace
}  // namespace vtx::provo
