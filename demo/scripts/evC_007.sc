; イベント回想：トルマエイベント1
.set exitFromEvent = 1
#include common_start.sc
.panel 10
.playBGM BGM_18.ogg
#include scC_007.sc
.playBGM *
.end
