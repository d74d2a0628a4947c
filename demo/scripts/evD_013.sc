; イベント回想：サウェンイベント6
.set exitFromEvent = 2
#include common_start.sc
.panel 1
.playBGM BGM_09.ogg
#include scD_013.sc
.playBGM *
.end
