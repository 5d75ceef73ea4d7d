/*
 * Gathers the texts for preparing a lesson, stepping through it in class and guarding changes with
 * a PIN, and gives them out as one read-only span. The keys carry four prefixes, "nav.",
 * "lessons.", "present." and "teacher.", so a key's prefix alone does not name its page. Where a
 * row has two placeholders, {0} is the step number and {1} what goes with it, in both languages:
 * present.position filled with 2 and 5 reads "Step 2 of 5".
 */
#include "core/string_table_rows.h"

namespace orvy {

namespace OrvyStringTable {

namespace {

// The lessons page, presenting a lesson and the teacher PIN.
// clang-format off
constexpr Row kRows[] = {
    // Lessons, presenting a lesson and the teacher PIN
    {"nav.lessons", "课程", "Lessons"},
    {"lessons.subtitle",
     "提前备好课：把模型和课件按顺序排好，上课时逐步演示。",
     "Prepare a lesson ahead: the models and the courseware in order, then step through them in class."},
    {"lessons.new", "新建课程", "New lesson"},
    {"lessons.empty", "还没有课程", "No lessons yet"},
    {"lessons.emptyHint", "新建一个课程，把要讲的模型按顺序排好。", "Make a lesson and put the models you will teach in order."},
    {"lessons.stepCount", "{0} 个步骤", "{0} steps", "{0} step"},
    {"lessons.checking", "正在检查…", "Checking…"},
    {"lessons.ready", "已就绪", "Ready"},
    {"lessons.notReady", "尚未就绪", "Not ready"},
    {"lessons.checkFailed", "无法检查：{0}", "Could not check: {0}"},
    {"lessons.problem.missing", "第 {0} 步（{1}）：未安装", "Step {0} ({1}): not installed"},
    {"lessons.problem.damaged",
     "第 {0} 步（{1}）：已损坏，有文件缺失或被改动",
     "Step {0} ({1}): damaged, a file is missing or changed"},
    {"lessons.problem.outdated",
     "第 {0} 步（{1}）：已过时，有新版本",
     "Step {0} ({1}): outdated, a newer version is available"},
    {"lessons.problem.unknown", "第 {0} 步（{1}）：无法使用", "Step {0} ({1}): cannot be used"},
    {"lessons.fix", "修复", "Fix"},
    {"lessons.start", "开始", "Start"},
    {"lessons.edit", "编辑", "Edit"},
    {"lessons.fixStarted",
     "正在下载：{0}。下载完成后会重新检查。",
     "Downloading: {0}. The lesson is checked again once they are done."},
    {"lessons.fixUnavailable", "没有已启用的源提供：{0}", "No enabled source offers: {0}"},
    {"lessons.deleteConfirm", "确定删除课程「{0}」吗？", "Delete the lesson \"{0}\"?"},
    {"lessons.editTitle", "编辑课程", "Edit lesson"},
    {"lessons.titleLabel", "课程标题", "Lesson title"},
    {"lessons.steps", "步骤", "Steps"},
    {"lessons.noSteps",
     "还没有步骤。在下面选择模型或课件并添加。",
     "No steps yet. Pick a model or the courseware below and add it."},
    {"lessons.pick", "模型或课件", "Model or courseware"},
    {"lessons.addStep", "添加步骤", "Add step"},
    {"lessons.choiceInstalled", "{0}（已安装）", "{0} (installed)"},
    {"lessons.choiceAvailable", "{0}（可下载）", "{0} (to download)"},
    {"lessons.stepLabel", "第 {0} 步：{1}", "Step {0}: {1}"},
    {"lessons.note", "备注（只有老师看得到）", "Note (only the teacher sees it)"},
    {"lessons.moveUp", "上移", "Move up"},
    {"lessons.moveDown", "下移", "Move down"},
    {"lessons.removeStep", "移除步骤", "Remove step"},
    {"lessons.save", "保存", "Save"},
    {"lessons.needTitle", "请填写课程标题", "The lesson needs a title"},
    {"lessons.titleTooLong", "课程标题最多 {0} 个字符", "The title may be at most {0} characters long",
     "The title may be at most {0} character long"},
    {"lessons.needStep", "请至少添加一个步骤", "Add at least one step"},
    {"lessons.tooManySteps", "一个课程最多 {0} 个步骤", "A lesson has at most {0} steps",
     "A lesson has at most {0} step"},
    {"lessons.noteTooLong", "第 {0} 步的备注最多 {1} 个字符", "The note of step {0} may be at most {1} characters long"},
    {"present.position", "第 {0} 步，共 {1} 步", "Step {0} of {1}"},
    {"present.previous", "上一步", "Previous"},
    {"present.next", "下一步", "Next"},
    {"present.end", "结束", "End"},
    {"present.noNote", "这一步没有备注", "No note for this step"},
    {"present.modelWindow", "模型在自己的窗口中打开", "The model opens in its own window"},
    {"present.teacherPanel", "老师面板", "Teacher panel"},
    {"present.keys",
     "Page Down 或 → 下一步 · Page Up 或 ← 上一步 · Esc 结束",
     "Page Down or → next · Page Up or ← previous · Esc ends"},
    {"present.windowTitle", "演示：{0}", "Presenting: {0}"},
    {"teacher.title", "老师 PIN", "Teacher PIN"},
    {"teacher.promptTitle", "需要老师 PIN", "Teacher PIN needed"},
    {"teacher.unlock", "解锁", "Unlock"},
    {"teacher.statusNone",
     "未设置老师 PIN：任何人都可以更改设置和模型。",
     "No teacher PIN is set: anyone may change settings and models."},
    {"teacher.statusSet",
     "已设置老师 PIN：更改设置、删除模型、下载和编辑课程都需要它。",
     "A teacher PIN is set: changing settings, deleting models, downloads and editing lessons need it."},
    {"teacher.statusUnlocked", "本机已解锁，还剩 {0} 分钟。", "Unlocked here for {0} minutes more.",
     "Unlocked here for {0} minute more."},
    {"teacher.newPin", "新 PIN（4–12 位数字）", "New PIN (4–12 digits)"},
    {"teacher.currentPin", "当前 PIN", "Current PIN"},
    {"teacher.set", "设置 PIN", "Set PIN"},
    {"teacher.change", "更改 PIN", "Change PIN"},
    {"teacher.remove", "移除 PIN", "Remove PIN"},
    {"teacher.lockNow", "立即锁定", "Lock now"},
    {"teacher.badPin", "PIN 必须是 4 到 12 位数字", "The PIN must be 4 to 12 digits"},
    {"teacher.needCurrent", "请输入当前 PIN", "Enter the current PIN"},
    {"teacher.emptyPin", "请输入 PIN", "Enter the PIN"},
};
// clang-format on

} // namespace

// The fourth text follows the number in {0}, which is why lessons.stepCount, lessons.titleTooLong,
// lessons.tooManySteps and teacher.statusUnlocked have one. lessons.noteTooLong has none: its {0}
// names a step and the character limit is in {1}, so a form chosen by {0} would turn on the wrong
// number. The PIN length of 4 to 12 digits is written out in both teacher.newPin and
// teacher.badPin, and present.keys spells out the keys, so a change to either rule has to be
// carried into these texts in both languages.
std::span<const Row> lessonRows()
{
    // The span takes its length from the array type, so a row added to or removed from kRows is
    // counted without any other edit here. Its elements are const, so callers can read the rows
    // but not change them.
    return kRows;
}

} // namespace OrvyStringTable

} // namespace orvy
