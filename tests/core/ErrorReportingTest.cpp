#include <gtest/gtest.h>

#include <ostream>

#include <new>
#include <string>
#include <vector>

#include "ApplicationTitle.h"
#include "CoreFakes.h"
#include "Dispatcher.h"
#include "ErrorMessage.h"
#include "Exception.h"

namespace zorvel {
namespace {

using testing::RecordingErrorBox;

struct TextCase {
    const char* message;
    const char* shown;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }
};

class ErrorBoxTextRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextRule, AppendsAFullStopAfterCharactersBeyondIt) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorBoxTextRule,
                         ::testing::Values(TextCase{"Done.", "Done."}, TextCase{"Stop!", "Stop!"},
                                           TextCase{"a,", "a,"}, TextCase{"(x)", "(x)"},
                                           TextCase{"x-", "x-"}, TextCase{"trailing ", "trailing "},
                                           TextCase{"", ""},
                                           TextCase{"No MCI device open", "No MCI device open."},
                                           TextCase{"code 7", "code 7."}, TextCase{"/", "/."},
                                           TextCase{"\"quoted\"", "\"quoted\""},
                                           // A non-ASCII last letter counts as after '.'.
                                           TextCase{"ПОИСК", "ПОИСК."}));

struct TitleCase {
    const char* executable;
    const char* title;
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.executable; }
};

class ApplicationTitleRule : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleRule, FileNameCutAtTheFirstStopWithLettersAfterTheFirstLowered) {
    EXPECT_EQ(ApplicationTitle(GetParam().executable), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplicationTitleRule,
                         ::testing::Values(TitleCase{"/usr/bin/zorvel", "zorvel"},
                                           TitleCase{"Zorvel", "Zorvel"},
                                           TitleCase{"./build/ZORVEL.EXE", "Zorvel"},
                                           TitleCase{"/opt/My.Player.v2", "My"},
                                           TitleCase{"/x/.hidden", ""},
                                           TitleCase{"/odd.dir/Bin", "Bin"}));

TEST(Dispatcher, ShowsTheErrorThatEndsAHandlerAndStopsItThere) {
    RecordingErrorBox box;
    Dispatcher dispatcher(box);
    std::vector<int> steps;
    dispatcher.Run([&] {
        steps.push_back(1);
        throw EMCIDeviceError(kNoDeviceOpen);
        steps.push_back(2);
    });
    dispatcher.Run([&] { steps.push_back(3); });
    EXPECT_EQ(steps, (std::vector<int>{1, 3}));
    EXPECT_EQ(box.shown, std::vector<std::string>{"No MCI device open."});
}

TEST(Dispatcher, ForeignErrorsAreShownToo) {
    RecordingErrorBox box;
    Dispatcher dispatcher(box);
    dispatcher.Run([] { throw std::bad_alloc(); });
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], ErrorBoxText(std::bad_alloc().what()));
}

TEST(Dispatcher, AFailingErrorBoxDoesNotEscape) {
    struct FailingBox : ErrorBox {
        void Show(const std::string&) override { throw std::runtime_error("no display"); }
    } box;
    Dispatcher dispatcher(box);
    EXPECT_NO_THROW(dispatcher.Run([] { throw Exception("first"); }));
}

}  // namespace
}  // namespace zorvel
