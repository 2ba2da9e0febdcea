// The package's expert and registration, and the wizard run the expert starts.
#include "package/KivExpert.h"
#include "package/KivReg2.h"
#include "package/KivStrings.h"
#include "platform/ToolsApi.h"
#include "support/ScriptedModal.h"
#include "wizard/frmKiv.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// One row per text getter. The getter is held as a function so that one loop can call them all,
// and Operation names the failing row.
struct TextCase {
    const char* Operation;
    std::function<QString(TIExpert&)> Get;
    QString Expected;
};

// A registrar that collects what Register hands over, and releases it afterwards.
class CollectingRegistrar {
public:
    // Gives back the reference that came with each expert. Members are still alive while this body
    // runs, so Experts can be walked here.
    ~CollectingRegistrar() {
        for (TIExpert* expert : Experts)
            expert->Release();
    }
    std::vector<TIExpert*> Experts;

private:
    // Declared after Experts on purpose: the callback is installed once the vector exists and is
    // removed before the vector goes. It captures this, so the object has to stay where it was
    // built.
    TScopedExpertRegistrar FInstall{[this](TIExpert* expert) { Experts.push_back(expert); }};
};

} // namespace

TEST(KivExpert, AnswersTheIdeWithThePackageTexts) {
    const std::vector<TextCase> cases = {
        {"GetName", [](TIExpert& e) { return e.GetName(); }, "Kiv2 Component"},
        {"GetAuthor", [](TIExpert& e) { return e.GetAuthor(); }, "Oskarvel"},
        {"GetComment", [](TIExpert& e) { return e.GetComment(); },
         "Creates skeleton code for a new component"},
        {"GetPage", [](TIExpert& e) { return e.GetPage(); }, "New"},
        {"GetIDString", [](TIExpert& e) { return e.GetIDString(); }, "Oskarvel.Kiv Kivwright"},
        {"GetMenuText", [](TIExpert& e) { return e.GetMenuText(); }, ""},
    };
    TKivExpt expert;
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.Get(expert), c.Expected) << c.Operation;
    }
    EXPECT_EQ(PackageDescription(), "Kiv2 - Kivwright");
}

TEST(KivExpert, IsAFormExpertWithNoStateAndThePackageIcon) {
    TKivExpt expert;
    // Compared as a number, so the test holds the value itself and not just the enumerator's name.
    EXPECT_EQ(static_cast<int>(expert.GetStyle()), 1);
    EXPECT_EQ(expert.GetState(), TExpertState{0});

    const QIcon glyph = expert.GetGlyph();
    ASSERT_FALSE(glyph.isNull());
    // The ratio of 1.0 asks for 32 by 32 real pixels, whatever the scaling of the screen; the size
    // check and the pixel positions below depend on that.
    const QPixmap pixmap = glyph.pixmap(QSize(32, 32), 1.0);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_TRUE(glyph.availableSizes().contains(QSize(64, 64)));

    // Drawn, not blank: the centre is covered and the corners stay see-through.
    const QImage image = pixmap.toImage();
    EXPECT_GT(qAlpha(image.pixel(16, 16)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(KivReg2, RegisterHandsExactlyOneExpertToTheIde) {
    CollectingRegistrar ide;
    Register();
    // Has to stop the test on failure, because front() on an empty vector is undefined.
    ASSERT_EQ(ide.Experts.size(), 1u);
    auto* expert = dynamic_cast<TKivExpt*>(ide.Experts.front());
    ASSERT_NE(expert, nullptr);
    // The package kept no reference: the IDE's release is the last one.
    expert->AddRef();
    // Release returns the references that remain: one from Register plus the AddRef makes 2, and
    // this call leaves 1. A reference kept by the package would give 2. The last one goes in the
    // registrar's destructor.
    EXPECT_EQ(expert->Release(), 1);
}

TEST(RunExpert, FreesTheCatalogueBeforeTheWindowWhenTheModalRunThrows) {
    std::vector<std::string> destroyed;
    bool frmMainWasSet = false;
    {
        ScopedModal modal;
        // The return type is spelled out because the body ends in a throw and would otherwise be
        // deduced as void.
        modal->Then<TfrmMain>([&](TfrmMain& window) -> int {
            frmMainWasSet = frmMain == &window;
            TEventTypeList* catalogue = window.State().FEventTypes.get();
            EXPECT_NE(catalogue, nullptr);
            // EXPECT_NE does not end the handler, so a null catalogue must be kept away from
            // connect.
            if (catalogue)
                QObject::connect(catalogue, &QObject::destroyed,
                                 [&] { destroyed.push_back("catalogue"); });
            // A widget emits destroyed from its base-class destructor, after TfrmMain's own
            // destructor and members are done, so this entry marks the end of the window's
            // teardown.
            QObject::connect(&window, &QObject::destroyed, [&] { destroyed.push_back("window"); });
            throw std::runtime_error("modal run failed");
        });
        TKivExpt expert;
        EXPECT_THROW(expert.Execute(), std::runtime_error);
    }
    EXPECT_TRUE(frmMainWasSet);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"catalogue", "window"}));
}

TEST(RunExpert, TwoRunsGiveTwoIndependentWindowsWithAFullCatalogue) {
    ScopedModal modal;
    // Turns null by itself when the window is deleted, which lets the second run see whether the
    // first window is gone.
    QPointer<TfrmMain> first;
    bool firstGoneBeforeSecond = false;
    modal->Then<TfrmMain>([&](TfrmMain& window) {
        first = &window;
        TWizardState& probe = window.State();
        EXPECT_EQ(probe.FEventTypes->Items.size(), 102u);
        EXPECT_EQ(probe.FTable, nullptr);
        // Leaves marks in the first window's state. If the runs shared state, the second would
        // find this name or an empty catalogue.
        probe.FCompClassName = "TLeftOver";
        probe.FEventTypes->Items.clear();
        window.setProperty(ModalResultProperty, 2);
        return 2;
    });
    modal->Then<TfrmMain>([&](TfrmMain& window) {
        firstGoneBeforeSecond = first.isNull();
        TWizardState& probe = window.State();
        EXPECT_EQ(frmMain, &window);
        EXPECT_EQ(probe.FEventTypes->Items.size(), 102u);
        EXPECT_EQ(probe.FTable, nullptr);
        EXPECT_TRUE(probe.FCompClassName.isEmpty());
        window.setProperty(ModalResultProperty, 2);
        return 2;
    });
    RunExpert();
    RunExpert();
    // Set only inside the second handler, so it also stays false if the second window never came
    // up.
    EXPECT_TRUE(firstGoneBeforeSecond);
}
