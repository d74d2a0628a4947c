; イベント回想：トルマエイベント2
.set exitFromEvent = 1
#include common_start.sc
.panel 10
.playBGM BGM_18.ogg
#include scC_012.sc
.playBGM *
.end
