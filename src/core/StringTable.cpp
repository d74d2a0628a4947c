/*
 * Maps each string id to a literal through one switch, so the returned views stay valid for the
 * whole run and nobody has to free them.
 */
#include "core/StringTable.h"

namespace quilla {

std::string_view stringText(StringId id) {
    switch (id) {
    case StringId::WindowTitle: return "クイラベレトン";
    case StringId::MissingFiles: return "プログラムの実行に必要なファイルが不足しています。";
    case StringId::WindowClass: return "QuillaBereton - brelin/RT";
    case StringId::LowResolution:
        return "このゲームの実行には800×600ピクセル以上の解像度が必要なため\n"
               "現在のデスクトップ設定では正常に動作しない可能性があります。\n"
               "画面モードを変更してください。\nゲームを開始してよろしいですか？";
    case StringId::DisplayFailed:
        return "DirectDrawが初期化できませんでした。\nゲームを開始できません。\n"
               "DirectXのインストールをご確認ください。";
    case StringId::ConfirmExit: return "終了してもよろしいですか？";
    case StringId::WindowModeUnavailable:
        return "画面解像度が低いため、ウインドウモードではプレイできません\n"
               "フルスクリーンモードでゲームを開始しますか？";
    case StringId::ConfirmOverwrite: return "すでにセーブされています。上書きしてもいいですか？";
    case StringId::ConfirmReturnToTitle: return "ゲームを中断してメニューに戻ります。よろしいですか？";
    case StringId::SaveDirectoryUnusable:
        return "saveディレクトリが作成できないか、書き込むことができません。プログラムを終了します。";
    case StringId::AlreadyRunning: return "「クイラベレトン」は、他のセッションですでに実行されています。";
    }
    // Reached by a number cast to StringId that has no case, such as 119, which lies in a gap of
    // the enum. Without a default label, compilers can warn about an enumerator left out above.
    return {};
}

} // namespace quilla
