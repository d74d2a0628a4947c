; イベント回想：トルマエイベント4
.set exitFromEvent = 1
#include common_start.sc
.panel 6
.playBGM BGM_19.ogg
#include scC_017.sc
.playBGM *
.end
