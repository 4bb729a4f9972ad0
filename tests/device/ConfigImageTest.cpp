// The configuration image parser over bytes written out by hand: the bytes after the image's
// length, little-endian, as the logger returns them.

#include "ECUClassesLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zkt {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes kMagic = {0xA0, 0x5D, 0x0A, 0x00};
// D1 0x04030201, D2 0x0605, D3 0x0807, D4 09..10.
const Bytes kGuid = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
const Bytes kTwoParams = {0x02, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F};  // 1.0, 0.5
const Bytes kTime = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};                   // 2.0 days
// Record length 3: the front and rear teeth and the first byte of the front circumference.
const Bytes kShortRecord = {0x03, 0x00, 0x24, 0x30, 0xAB};

Bytes RecordBytes(const TConfigRecord& record)
{
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

TEST(ConfigImage, AWholeImageGivesEveryPart)
{
    const TConfigImage image = ParseConfigImage(Join({kMagic, kGuid, kTwoParams, kTime, kShortRecord}));

    ASSERT_TRUE(image.Guid);
    EXPECT_EQ(image.Guid->D1, 0x04030201u);
    EXPECT_EQ(image.Guid->D2, 0x0605);
    EXPECT_EQ(image.Guid->D3, 0x0807);
    EXPECT_EQ(image.Guid->D4[0], 0x09);
    EXPECT_EQ(image.Guid->D4[7], 0x10);
    ASSERT_TRUE(image.Params);
    EXPECT_EQ(*image.Params, (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(image.Time, 2.0);
    ASSERT_TRUE(image.Config);
    Bytes record(sizeof(TConfigRecord), 0);  // cut short: zero-filled at its end
    record[0] = 0x24;
    record[1] = 0x30;
    record[2] = 0xAB;
    EXPECT_EQ(RecordBytes(*image.Config), record);
}

TEST(ConfigImage, AShortOrDamagedImageGivesWhatItHolds)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool guid, params, time, config;
        size_t paramCount;
    };
    const Bytes wrongMagic = {0xA1, 0x5D, 0x0A, 0x00};
    const Bytes guidCut(kGuid.begin(), kGuid.begin() + 15);
    const Bytes timeCut(kTime.begin(), kTime.begin() + 7);
    const Case cases[] = {
        {"empty", {}, false, false, false, false, 0},
        {"magic only", kMagic, false, false, false, false, 0},
        {"wrong magic", Join({wrongMagic, kGuid, kTwoParams, kTime, kShortRecord}), false, false, false, false, 0},
        {"GUID cut short", Join({kMagic, guidCut}), false, false, false, false, 0},
        {"no parameter block", Join({kMagic, kGuid, {0x02}}), true, false, false, false, 0},
        {"time cut short", Join({kMagic, kGuid, kTwoParams, timeCut}), true, true, false, false, 2},
        {"no record", Join({kMagic, kGuid, kTwoParams, kTime, {0x66}}), true, true, true, false, 2},
        // A count past the image: the parameters end with the image, and the time bytes count
        // as parameters.
        {"count past the image", Join({kMagic, kGuid, {0x64, 0x00}, kTime}), true, true, false, false, 2},
        // The count is signed: 0xFFFF holds no parameter, and the time follows at once.
        {"negative count", Join({kMagic, kGuid, {0xFF, 0xFF}, kTime}), true, true, true, false, 0},
    };
    for (const Case& c : cases) {
        const TConfigImage image = ParseConfigImage(c.bytes);
        EXPECT_EQ(image.Guid.has_value(), c.guid) << c.what;
        EXPECT_EQ(image.Params.has_value(), c.params) << c.what;
        EXPECT_EQ(image.Params ? image.Params->size() : 0, c.paramCount) << c.what;
        EXPECT_EQ(image.Time.has_value(), c.time) << c.what;
        EXPECT_EQ(image.Config.has_value(), c.config) << c.what;
    }
}

TEST(ConfigImage, TheRecordTakesNoMoreThanItsSizeNorThanTheImageHolds)
{
    Bytes longRecord = {0xFF, 0x00};  // length 255
    for (int i = 0; i < 120; ++i)
        longRecord.push_back(static_cast<uint8_t>(i));
    TConfigImage image = ParseConfigImage(Join({kMagic, kGuid, kTwoParams, kTime, longRecord}));
    ASSERT_TRUE(image.Config);
    EXPECT_EQ(RecordBytes(*image.Config), Bytes(longRecord.begin() + 2, longRecord.begin() + 2 + 102));

    const Bytes cutRecord = {0x66, 0x00, 0x11, 0x22};  // length 102, two bytes there
    image = ParseConfigImage(Join({kMagic, kGuid, kTwoParams, kTime, cutRecord}));
    ASSERT_TRUE(image.Config);
    Bytes record(sizeof(TConfigRecord), 0);
    record[0] = 0x11;
    record[1] = 0x22;
    EXPECT_EQ(RecordBytes(*image.Config), record);
}

}  // namespace
}  // namespace zkt
