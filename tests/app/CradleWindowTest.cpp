// The demo's "Virtual cradle" window beside the utility's window: every scenario can be put in
// the cradle, the interface plugged and unplugged, and each kind of fault armed.

#include "QtWindowRig.h"

#include "app/CradleWindow.h"
#include "window/CradleControls.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <set>

namespace {

struct CradleRig : QtWindowRig {
    CradleRig() : cradleWindow(cradle, localTime) { window.load(); }

    template <typename T>
    T* control(const char* name) {
        T* found = cradleWindow.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void clickCradle(const char* name) { control<QPushButton>(name)->click(); }

    // Chooses the fault whose caption begins with `kind` and arms it.
    void arm(const QString& kind, int count, const QString& call = QString()) {
        auto* faults = control<QComboBox>(cradle::control::kFaultKind);
        int index = -1;
        for (int i = 0; i < faults->count(); ++i) {
            if (faults->itemText(i).startsWith(kind)) index = i;
        }
        ASSERT_GE(index, 0) << kind.toStdString();
        faults->setCurrentIndex(index);
        control<QSpinBox>(cradle::control::kFaultCount)->setValue(count);
        control<QDoubleSpinBox>(cradle::control::kFaultDelay)->setValue(5.0);
        if (!call.isEmpty()) control<QComboBox>(cradle::control::kFaultCall)->setCurrentText(call);
        clickCradle(cradle::control::kArmFault);
    }

    std::string identify() {
        click("cmdStop");
        return panel().text(TextBox::Result);
    }

    CradleWindow cradleWindow;
};

TEST(CradleWindow, OffersEveryScenarioAndPutsTheChosenOneInTheCradle) {
    CradleRig rig;
    auto* list = rig.control<QListWidget>(cradle::control::kScenarioList);
    std::set<std::string> listed;
    for (int i = 0; i < list->count(); ++i) {
        listed.insert(list->item(i)->data(Qt::UserRole).toString().toStdString());
    }
    std::set<std::string> all;
    for (const auto& s : Scenarios()) all.insert(s.name);
    EXPECT_EQ(listed, all);

    // The first scenario's tracer is in the cradle at the start: chosen, and in bold.
    auto bold = [list] {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->font().bold()) names.push_back(list->item(i)->text().toStdString());
        }
        return names;
    };
    EXPECT_EQ(list->currentItem()->text().toStdString(), cradle::kFirstScenario);
    EXPECT_EQ(bold(), std::vector<std::string>{cradle::kFirstScenario});

    for (const char* name : {"empty-cradle", "healthy"}) {
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
        rig.clickCradle(cradle::control::PutIn);
        EXPECT_EQ(rig.cradle.tracerPresent(), std::string(name) == "healthy") << name;
        EXPECT_EQ(bold(), std::vector<std::string>{name});
    }
}

TEST(CradleWindow, UnplugsAndPlugsTheInterface) {
    CradleRig rig;
    rig.clickCradle(cradle::control::kUnplug);
    EXPECT_FALSE(rig.cradle.plugged());
    rig.clickCradle(cradle::control::kPlug);
    EXPECT_TRUE(rig.cradle.plugged());
    EXPECT_EQ(rig.identify(), "SUCCESS");
}

TEST(CradleWindow, ArmedAnswerFaultsReachTheTracersAnswers) {
    for (const char* kind : {"drop", "garble", "truncate"}) {
        CradleRig rig;
        rig.arm(kind, 10);
        EXPECT_EQ(rig.identify(), "FAIL") << kind;
    }
    // A late answer makes the read wait out its time-out and try again.
    double took[2] = {0.0, 0.0};
    for (bool delayed : {false, true}) {
        CradleRig rig;
        if (delayed) rig.arm("delay", 1);  // by 5 s
        const double start = rig.clock.now();
        rig.identify();
        took[delayed] = rig.clock.now() - start;
    }
    EXPECT_GT(took[1], took[0] + 1.0);
}

TEST(CradleWindow, ArmsADriverCallFailureAndAnUnpluggingAfterFrames) {
    CradleRig rig;
    rig.arm("fail", 1, cradle::CallInPlainWords(DriverCall::ListDevicesCount));
    std::uint32_t count = 0;
    EXPECT_NE(rig.cradle.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);

    rig.arm("unplug", 1);
    EXPECT_TRUE(rig.cradle.plugged());
    rig.identify();
    EXPECT_FALSE(rig.cradle.plugged());
}

}  // namespace
