; トルマエイベント3：レンズ台
.transition 0 * 40
.stage * ev_tolmae003.png 0 0
.message 2301 * * レンズ台の上で、トルマエは子どものように笑った。
.message 2302 to0010.ogg トルマエ 「レン、見てください！\v　ほら！」
