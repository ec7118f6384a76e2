// The operator's text for a result code of a link request.

#include "foundation/language.h"
#include "foundation/link_result_text.h"
#include "foundation/text_ids.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(LinkResultText, IoErrorMessageIdsAndExceptionNames)
{
    CLanguage language;
    // Each library result code is paired with the text id ioErrorMessage reports; unlisted codes,
    // such as -109 and -1000, fall back to kUnknownError.
    const std::pair<int, int> ids[] = {{HL20_IO_ERROR, int(text_id::kIoError)},
                                       {HL20_FRAME_FORMAT, int(text_id::kFrameFormatError)},
                                       {HL20_TIMEOUT, int(text_id::kTimeoutError)},
                                       {HL20_DEVICE_EXCEPTION, int(text_id::kDeviceException)},
                                       {HL20_CHECKSUM, int(text_id::kChecksumError)},
                                       {HL20_MALFORMED, int(text_id::kMalformedFrame)},
                                       {HL20_NOT_OPEN, int(text_id::kPortNotOpen)},
                                       {HL20_WRITE_MISMATCH, int(text_id::kWriteMismatch)},
                                       {HL20_RX_OVERFLOW, int(text_id::kBufferOverflow)},
                                       {-109, int(text_id::kUnknownError)},
                                       {-1000, int(text_id::kUnknownError)}};
    for (const auto& [result, expected] : ids) {
        int id = 0;
        // The third argument is the device's exception code and the fourth receives the text id
        // chosen; the returned text is not checked here.
        ioErrorMessage(language, result, 1, &id);
        EXPECT_EQ(id, expected) << result;
    }
    // Names indexed by exception code 0 through 8; codes 0 and 8, and any code beyond, such as
    // 0xFFFFFFFF, get the fallback name.
    const char* names[] = {"UNCNOWN ERROR",      "ILLEGAL FUNCTION",     "ILLEGAL DATA ADDRESS",
                           "ILLEGAL DATA VALUE", "SLAVE DEVICE FAILURE", "ACKNOWLEDGE",
                           "SLAVE DEVICE BUSY",  "NEGATIVE ACKNOWLEDGE", "UNCNOWN ERROR"};
    for (uint32_t code = 0; code < 9; ++code)
        EXPECT_STREQ(exceptionName(code), names[code]) << code;
    EXPECT_STREQ(exceptionName(0xFFFFFFFF), "UNCNOWN ERROR");
}

TEST(LinkResultText, TextsNameTheCodeAndTheDevicesException)
{
    CLanguage english;
    english.setLanguage(1);
    EXPECT_EQ(ioErrorMessage(english, HL20_TIMEOUT, 0),
              QStringLiteral("Timeout error. No response from the device."));
    // The exception code is shown as two hex digits with its name, so code 2 becomes 0x02 'ILLEGAL
    // DATA ADDRESS'.
    EXPECT_EQ(ioErrorMessage(english, HL20_DEVICE_EXCEPTION, 2),
              QStringLiteral("The device returned an error of 0x02 'ILLEGAL DATA ADDRESS'."));
    // An unknown code is quoted by its number.
    EXPECT_EQ(ioErrorMessage(english, -120, 0), QStringLiteral("Uncnown error code -120."));
}

// Only the library's request codes are request failures: the open codes,
// HL20_BUFFER_TOO_SMALL and the callers' own small negative codes are not.
TEST(LinkResultText, RequestFailuresAreTheIoErrorAndBelow)
{
    // HL20_IO_ERROR and every code below it count as failures; the codes in the second loop,
    // including -99, do not.
    for (int result : {HL20_IO_ERROR, HL20_TIMEOUT, HL20_RX_OVERFLOW, -109, -1000})
        EXPECT_TRUE(isRequestFailure(result)) << result;
    for (int result : {HL20_WRITE_CONFIRMED, 0, 4, -1, -2, HL20_BUFFER_TOO_SMALL, -99})
        EXPECT_FALSE(isRequestFailure(result)) << result;
}

} // namespace
