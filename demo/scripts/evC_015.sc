; イベント回想：トルマエイベント3
.set exitFromEvent = 1
#include common_start.sc
.panel 10
.playBGM BGM_18.ogg
#include scC_015.sc
.playBGM *
.end
