// What assistive technology is told about the program's window and its dialog: the tree Qt's
// accessibility hands to AT-SPI, read in process.
#include <QAccessible>
#include <QMetaEnum>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "app/new_size_dialog.h"
#include "resize/resize_settings.h"
#include "tests/window/app_test_support.h"

namespace app_test {
namespace {

using win32::testing::RunWhenNextDialogIsUpForTesting;
using win32::testing::WidgetForTesting;

struct Node {
  QAccessible::Role role;
  QString name;
  bool operator==(const Node&) const = default;
};

std::string RoleName(QAccessible::Role role) {
  const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
  return key != nullptr ? key : std::to_string(role);
}

// "Role 'name'" for a node and, indented, its children: what a failure prints.
std::string Tree(QAccessibleInterface* node, int depth = 0) {
  std::string out = std::string(2 * depth, ' ') + RoleName(node->role()) + " '" +
                    node->text(QAccessible::Name).toStdString() + "'";
  const QString description = node->text(QAccessible::Description);
  if (!description.isEmpty()) out += " (" + description.toStdString() + ")";
  out += "\n";
  for (int i = 0; i < node->childCount(); ++i) out += Tree(node->child(i), depth + 1);
  return out;
}

std::vector<Node> Children(QAccessibleInterface* node) {
  std::vector<Node> out;
  for (int i = 0; i < node->childCount(); ++i) {
    out.push_back({node->child(i)->role(), node->child(i)->text(QAccessible::Name)});
  }
  return out;
}

QAccessibleInterface* Accessible(HWND hwnd) {
  return QAccessible::queryAccessibleInterface(WidgetForTesting(hwnd));
}

class AccessibilityTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeWindow();
  }
  // Runs `whileUp` with the program's dialog open over the window, then cancels it.
  void WithDialog(std::function<void(HWND)> whileUp) {
    RunWhenNextDialogIsUpForTesting([whileUp](HWND d) {
      whileUp(d);
      EndDialog(d, IDCANCEL);
    });
    ResizeSettings settings{};
    DialogBoxParamA(main->instance, MAKEINTRESOURCEA(kNewSizeDialogId), main->window,
                    NewSizeDialogProc, reinterpret_cast<LPARAM>(&settings));
  }
};

TEST_F(AccessibilityTest, TheMainWindowSaysWhatItIsAndThatFilesAreDroppedOnIt) {
  QAccessibleInterface* window = Accessible(main->window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window) << Tree(window);
  EXPECT_EQ(window->text(QAccessible::Name), "Vel Mora") << Tree(window);
  EXPECT_TRUE(window->text(QAccessible::Description).contains("drop", Qt::CaseInsensitive))
      << Tree(window);
}

TEST_F(AccessibilityTest, EveryControlOfTheDialogHasItsRoleAndName) {
  WithDialog([](HWND d) {
    QAccessibleInterface* dialog = Accessible(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog) << Tree(dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), "Enter New Size") << Tree(dialog);
    // In the template's order, each box named by its own label.
    const std::vector<Node> expected = {
        {QAccessible::Button, "OK"},
        {QAccessible::Button, "Cancel"},
        {QAccessible::StaticText, "Width"},
        {QAccessible::StaticText, "Height"},
        {QAccessible::EditableText, "Width"},
        {QAccessible::EditableText, "Height"},
        {QAccessible::CheckBox, "preserve ratio?"},
    };
    EXPECT_TRUE(Children(dialog) == expected) << Tree(dialog);
    EXPECT_EQ(Accessible(GetDlgItem(d, kWidthBoxId))->text(QAccessible::Value), "800");
  });
}

// A screen reader also finds the label through the box's relations (AT-SPI's labelled-by).
TEST_F(AccessibilityTest, EachBoxIsLabelledByItsStaticText) {
  WithDialog([](HWND d) {
    for (const auto& [id, label] : {std::pair{kWidthBoxId, "Width"}, {kHeightBoxId, "Height"}}) {
      const auto relations = Accessible(GetDlgItem(d, id))->relations(QAccessible::Label);
      ASSERT_EQ(relations.size(), 1u) << label;
      EXPECT_EQ(relations[0].first->role(), QAccessible::StaticText) << label;
      EXPECT_EQ(relations[0].first->text(QAccessible::Name), label);
    }
  });
}

}  // namespace
}  // namespace app_test
