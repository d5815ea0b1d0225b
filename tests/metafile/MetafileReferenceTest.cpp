// Metafiles written by other programs, rendered by the player and compared with another program's render
// of the same file: after both are thresholded to black and white, at least 98% of the pixels agree.

#include "MetafileTestSupport.h"
#include "model/MetafileFile.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct ReferenceCase {
    const char* file;      // under tests/data
    const char* reference; // the other program's render
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const ReferenceCase& row, std::ostream* out) {
    *out << row.file;
}

const ReferenceCase referenceCases[] = {
    {"emf/benzene-lo.emf", "emf/benzene-lo.png"}, {"emf/benzene-ink.emf", "emf/benzene-ink.png"},
    {"emf/shapes-lo.emf", "emf/shapes-lo.png"},   {"emf/shapes-ink.emf", "emf/shapes-ink.png"},
    {"emf/label-lo.emf", "emf/label-lo.png"},     {"emf/label-ink.emf", "emf/label-ink.png"},
    {"wmf/benzene-lo.wmf", "wmf/benzene-lo.png"}, {"wmf/benzene-ink.wmf", "wmf/benzene-ink.png"},
    {"wmf/shapes-lo.wmf", "wmf/shapes-lo.png"},   {"wmf/shapes-ink.wmf", "wmf/shapes-ink.png"},
    {"wmf/label-lo.wmf", "wmf/label-lo.png"},     {"wmf/label-ink.wmf", "wmf/label-ink.png"},
};

class MetafileReferences : public testing::TestWithParam<ReferenceCase> {};

TEST_P(MetafileReferences, AgreeWithAnotherProgramsRender) {
    const std::vector<std::uint8_t> bytes = testsupport::readFile(testsupport::dataPath(GetParam().file));
    ASSERT_FALSE(bytes.empty());
    const QImage reference(testsupport::dataPath(GetParam().reference));
    ASSERT_FALSE(reference.isNull());
    const MetafilePicture picture = readMetafile(bytes);
    EXPECT_EQ(picture.shown.format(), QImage::Format_ARGB32_Premultiplied);
    // The other program rounds the frame its own way: the sizes may differ by a pixel.
    EXPECT_LE(std::abs(picture.shown.width() - reference.width()), 1);
    EXPECT_LE(std::abs(picture.shown.height() - reference.height()), 1);
    EXPECT_GE(testsupport::blackWhiteAgreement(picture.shown, reference), 0.98);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileReferences, testing::ValuesIn(referenceCases),
                         [](const testing::TestParamInfo<ReferenceCase>& row) {
                             std::string name = row.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
