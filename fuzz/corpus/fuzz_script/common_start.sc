; 各スクリプトの冒頭で共通に使う初期化。#include で取り込まれる。
.overlay
.screen
.HSVfilter 0 0 0 0 0 0
.frame
.cutin releaseall
.transition 0 * 50
.deleteVar movieInterrupted
.debug common_start
