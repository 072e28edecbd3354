<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ko_KR">
<context>
    <name>IntervalOptions</name>
    <message>
        <source>1초</source>
        <translation>1 second</translation>
    </message>
    <message>
        <source>10초</source>
        <translation>10 seconds</translation>
    </message>
    <message>
        <source>30초</source>
        <translation>30 seconds</translation>
    </message>
    <message>
        <source>1분</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>10분</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>20분</source>
        <translation>20 minutes</translation>
    </message>
    <message>
        <source>30분</source>
        <translation>30 minutes</translation>
    </message>
    <message>
        <source>1시간</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>6시간</source>
        <translation>6 hours</translation>
    </message>
    <message>
        <source>12시간</source>
        <translation>12 hours</translation>
    </message>
    <message>
        <source>24시간</source>
        <translation>24 hours</translation>
    </message>
    <message>
        <source>프로그램 시작시점</source>
        <translation>At program start</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>일시 정지</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>중지해제</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>윈도우 바탕화면 배경 설정</source>
        <translation>Desktop background settings</translation>
    </message>
    <message>
        <source>다음 배경으로</source>
        <translation>Next background</translation>
    </message>
    <message>
        <source>이전 배경으로</source>
        <translation>Previous background</translation>
    </message>
    <message>
        <source>윈도우 바탕화면 빠른 탐색</source>
        <translation>Quick background navigation</translation>
    </message>
    <message>
        <source>프로그램 업데이트 확인</source>
        <translation>Check for a program update</translation>
    </message>
    <message>
        <source>종료</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>윈도우 바탕화면 배경 변경</source>
        <translation>Desktop background changer</translation>
    </message>
    <message>
        <source>Murivo 아이콘을 보여 줄 알림 영역이 없습니다</source>
        <translation>No notification area to show the Murivo icon</translation>
    </message>
    <message>
        <source>Murivo는 실행 중입니다. 프로그램 메뉴에서 Murivo를 다시 실행하면 설정 화면이 열립니다. 명령: murivo --next, --previous, --pause, --settings, --navigate, --quit</source>
        <translation>Murivo is running. Start Murivo again from the application menu to open its settings, or use the commands murivo --next, --previous, --pause, --settings, --navigate and --quit</translation>
    </message>
    <message>
        <source>윈도우 배경 화면 자동 변경 (Ver 0.1)</source>
        <translation>Automatic Desktop Background Change (Ver 0.1)</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>작업 대상 배경화면 폴더(하위 폴더 포함)</source>
        <translation>Wallpaper folders (subfolders included)</translation>
    </message>
    <message>
        <source>폴더 추가</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>폴더 삭제</source>
        <translation>Remove folder</translation>
    </message>
    <message>
        <source>윈도우 시작시 자동 실행</source>
        <translation>Start automatically at log-in</translation>
    </message>
    <message>
        <source>변경주기</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>실행 옵션</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>순서 섞기</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>시작시 설정 화면 실행</source>
        <translation>Open the settings at start</translation>
    </message>
    <message>
        <source>윈도우 배경화면 폴더 지정</source>
        <translation>Choose a wallpaper folder</translation>
    </message>
    <message>
        <source>이미 추가된 폴더입니다.</source>
        <translation>This folder is already in the list.</translation>
    </message>
    <message>
        <source>폴더 이름에 줄바꿈 문자가 있어 설정 파일에 저장할 수 없습니다.</source>
        <translation>The folder name contains a line break, which the settings file cannot store.</translation>
    </message>
    <message>
        <source>폴더 이름의 처음이나 끝에 공백이 있어 설정 파일에 저장할 수 없습니다.</source>
        <translation>The folder name begins or ends with a blank, which the settings file cannot store.</translation>
    </message>
    <message>
        <source>폴더 이름에 NUL 문자가 있어 설정 파일에 저장할 수 없습니다.</source>
        <translation>The folder name contains a NUL character, which the settings file cannot store.</translation>
    </message>
    <message>
        <source>윈도우 시작시 자동 실행을 설정하지 못했습니다.</source>
        <translation>Could not set up the automatic start at log-in.</translation>
    </message>
    <message>
        <source>윈도우 시작시 자동 실행을 해제하지 못했습니다.</source>
        <translation>Could not turn off the automatic start at log-in.</translation>
    </message>
    <message>
        <source>설정을 저장하지 못했습니다.
파일: %1
이유: %2</source>
        <translation>The settings could not be saved.
File: %1
Reason: %2</translation>
    </message>
    <message>
        <source>파일을 쓰지 못했습니다</source>
        <translation>the file could not be written</translation>
    </message>
    <message>
        <source>일반 파일이 아닙니다</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>파일을 읽을 수 없어 덮어쓰지 않았습니다</source>
        <translation>the file could not be read, so it was not overwritten</translation>
    </message>
    <message>
        <source>파일이 너무 커서 덮어쓰지 않았습니다</source>
        <translation>the file is too large, so it was not overwritten</translation>
    </message>
    <message>
        <source>파일에 쓸 권한이 없습니다</source>
        <translation>there is no permission to write the file</translation>
    </message>
    <message>
        <source>파일에 저장할 수 없는 값이 있습니다</source>
        <translation>a value cannot be stored in the file</translation>
    </message>
    <message>
        <source>윈도우 배경 탐색</source>
        <translation>Background navigation</translation>
    </message>
    <message>
        <source>다음 배경</source>
        <translation>Next background</translation>
    </message>
    <message>
        <source>이전 배경</source>
        <translation>Previous background</translation>
    </message>
    <message>
        <source>다음 윈도우 배경으로 변경</source>
        <translation>Change to the next desktop background</translation>
    </message>
    <message>
        <source>이전 윈도우 배경으로 변경</source>
        <translation>Change to the previous desktop background</translation>
    </message>
    <message>
        <source>사진 폴더를 고르십시오</source>
        <translation>Choose your picture folders</translation>
    </message>
    <message>
        <source>Murivo는 설정 화면에서 고른 폴더의 그림으로 배경을 바꿉니다. 설정 화면은 트레이 메뉴나 murivo --settings로 엽니다.</source>
        <translation>Murivo changes the wallpaper to the pictures of the folders you choose in its settings. Open them from the tray menu or with murivo --settings.</translation>
    </message>
    <message>
        <source>폴더에 배경으로 쓸 그림이 없습니다</source>
        <translation>No pictures in the chosen folders</translation>
    </message>
    <message>
        <source>%1 아래에 %2 파일이 없습니다. 설정 화면에서 다른 폴더를 고르십시오.</source>
        <translation>Nothing beneath %1 is a picture Murivo takes (%2). Choose other folders in the settings.</translation>
    </message>
    <message>
        <source>설정 열기</source>
        <translation>Open the settings</translation>
    </message>
    <message>
        <source>Murivo: 사진 %1장 찾는 중…</source>
        <translation>Murivo: %1 pictures found…</translation>
    </message>
</context>
</TS>
