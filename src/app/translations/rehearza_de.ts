<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutPanel</name>
    <message>
        <source>About Rehearza</source>
        <translation>Über Rehearza</translation>
    </message>
    <message>
        <source>Rehearza</source>
        <translation>Rehearza</translation>
    </message>
    <message>
        <source>Version 5.91 (82)</source>
        <translation>Version 5.91 (82)</translation>
    </message>
    <message>
        <source>A player for musicians who learn music by ear: slow a passage down, shift its pitch, loop it from A to B and play it backwards.</source>
        <translation>Ein Player für Musikerinnen und Musiker, die nach Gehör lernen: eine Passage verlangsamen, ihre Tonhöhe verschieben, sie von A bis B als Schleife wiederholen und rückwärts abspielen.</translation>
    </message>
</context>
<context>
    <name>Accessibility</name>
    <message>
        <source>Go to Start</source>
        <translation>Zum Anfang</translation>
    </message>
    <message>
        <source>Goes to the start of the track, or to mark A while looping</source>
        <translation>Springt an den Anfang des Titels, in der Schleife zu Marke A</translation>
    </message>
    <message>
        <source>Back 60 Seconds</source>
        <translation>60 Sekunden zurück</translation>
    </message>
    <message>
        <source>Back 10 Seconds</source>
        <translation>10 Sekunden zurück</translation>
    </message>
    <message>
        <source>Back 1 Second</source>
        <translation>1 Sekunde zurück</translation>
    </message>
    <message>
        <source>Play Backward</source>
        <translation>Rückwärts abspielen</translation>
    </message>
    <message>
        <source>Plays the selected track backwards</source>
        <translation>Spielt den ausgewählten Titel rückwärts ab</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Plays the selected track, or pauses it while it plays</source>
        <translation>Spielt den ausgewählten Titel ab oder hält ihn an, während er läuft</translation>
    </message>
    <message>
        <source>Forward 1 Second</source>
        <translation>1 Sekunde vor</translation>
    </message>
    <message>
        <source>Forward 10 Seconds</source>
        <translation>10 Sekunden vor</translation>
    </message>
    <message>
        <source>Forward 30 Seconds</source>
        <translation>30 Sekunden vor</translation>
    </message>
    <message>
        <source>Forward 60 Seconds</source>
        <translation>60 Sekunden vor</translation>
    </message>
    <message>
        <source>Forward 5 Minutes</source>
        <translation>5 Minuten vor</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Where in the track it plays</source>
        <translation>Die Stelle im Titel, die gerade spielt</translation>
    </message>
    <message>
        <source>Set Mark A</source>
        <translation>Marke A setzen</translation>
    </message>
    <message>
        <source>Marks the start of the passage to repeat here</source>
        <translation>Setzt hier den Anfang der zu wiederholenden Passage</translation>
    </message>
    <message>
        <source>Set Mark B</source>
        <translation>Marke B setzen</translation>
    </message>
    <message>
        <source>Marks the end of the passage to repeat here</source>
        <translation>Setzt hier das Ende der zu wiederholenden Passage</translation>
    </message>
    <message>
        <source>Loop A to B</source>
        <translation>Schleife von A bis B</translation>
    </message>
    <message>
        <source>Repeats the passage from mark A to mark B</source>
        <translation>Wiederholt die Passage von Marke A bis Marke B</translation>
    </message>
    <message>
        <source>Reset A/B</source>
        <translation>A/B zurücksetzen</translation>
    </message>
    <message>
        <source>Puts the marks back at the start and the end</source>
        <translation>Setzt die Marken wieder an den Anfang und das Ende</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>Langsamer</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>0.35 to 2.5 times normal speed; the pitch stays</source>
        <translation>0.35- bis 2.5-fache Geschwindigkeit; die Tonhöhe bleibt</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>Schneller</translation>
    </message>
    <message>
        <source>Reset Speed</source>
        <translation>Geschwindigkeit zurücksetzen</translation>
    </message>
    <message>
        <source>Shows the speed; sets it back to normal</source>
        <translation>Zeigt die Geschwindigkeit; setzt sie auf normal zurück</translation>
    </message>
    <message>
        <source>Half Speed</source>
        <translation>Halbe Geschwindigkeit</translation>
    </message>
    <message>
        <source>Three-Quarter Speed</source>
        <translation>Dreiviertel-Geschwindigkeit</translation>
    </message>
    <message>
        <source>One and a Half Times Speed</source>
        <translation>Anderthalbfache Geschwindigkeit</translation>
    </message>
    <message>
        <source>Double Speed</source>
        <translation>Doppelte Geschwindigkeit</translation>
    </message>
    <message>
        <source>Semitone Down</source>
        <translation>Einen Halbton tiefer</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonhöhe</translation>
    </message>
    <message>
        <source>Shifts the pitch by semitones and cents; the speed stays</source>
        <translation>Verschiebt die Tonhöhe um Halbtöne und Cent; die Geschwindigkeit bleibt</translation>
    </message>
    <message>
        <source>Semitone Up</source>
        <translation>Einen Halbton höher</translation>
    </message>
    <message>
        <source>Reset Pitch</source>
        <translation>Tonhöhe zurücksetzen</translation>
    </message>
    <message>
        <source>Shows the pitch shift; sets it back to none</source>
        <translation>Zeigt die Tonhöhenverschiebung; setzt sie auf null zurück</translation>
    </message>
    <message>
        <source>Least Bass</source>
        <translation>Bässe minimal</translation>
    </message>
    <message>
        <source>Bass</source>
        <translation>Bässe</translation>
    </message>
    <message>
        <source>0 to 256; 128 is flat</source>
        <translation>0 bis 256; 128 ist neutral</translation>
    </message>
    <message>
        <source>Most Bass</source>
        <translation>Bässe maximal</translation>
    </message>
    <message>
        <source>Reset Bass</source>
        <translation>Bässe zurücksetzen</translation>
    </message>
    <message>
        <source>Shows the bass; sets it back to flat</source>
        <translation>Zeigt die Bässe; setzt sie auf neutral zurück</translation>
    </message>
    <message>
        <source>Least Treble</source>
        <translation>Höhen minimal</translation>
    </message>
    <message>
        <source>Treble</source>
        <translation>Höhen</translation>
    </message>
    <message>
        <source>Most Treble</source>
        <translation>Höhen maximal</translation>
    </message>
    <message>
        <source>Reset Treble</source>
        <translation>Höhen zurücksetzen</translation>
    </message>
    <message>
        <source>Shows the treble; sets it back to flat</source>
        <translation>Zeigt die Höhen; setzt sie auf neutral zurück</translation>
    </message>
    <message>
        <source>Balance Full Left</source>
        <translation>Balance ganz links</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>-1 is the left channel only, 1 the right only</source>
        <translation>-1 ist nur der linke Kanal, 1 nur der rechte</translation>
    </message>
    <message>
        <source>Balance Full Right</source>
        <translation>Balance ganz rechts</translation>
    </message>
    <message>
        <source>Reset Balance</source>
        <translation>Balance zurücksetzen</translation>
    </message>
    <message>
        <source>Shows the balance; sets it back to the centre</source>
        <translation>Zeigt die Balance; setzt sie auf die Mitte zurück</translation>
    </message>
    <message>
        <source>Silence</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>How loud it plays, 0 to 1</source>
        <translation>Wie laut es spielt, 0 bis 1</translation>
    </message>
    <message>
        <source>Full Gain</source>
        <translation>Volle Verstärkung</translation>
    </message>
    <message>
        <source>Reset Gain</source>
        <translation>Verstärkung zurücksetzen</translation>
    </message>
    <message>
        <source>Shows the gain; sets it back to half</source>
        <translation>Zeigt die Verstärkung; setzt sie auf die Hälfte zurück</translation>
    </message>
    <message>
        <source>Reset All Sound Settings</source>
        <translation>Alle Klangeinstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>Gain, bass, treble, balance, speed and pitch back to their starting values</source>
        <translation>Verstärkung, Bässe, Höhen, Balance, Geschwindigkeit und Tonhöhe auf ihre Anfangswerte zurücksetzen</translation>
    </message>
    <message>
        <source>Play List</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>The tracks to practise; a double-click plays one</source>
        <translation>Die Titel zum Üben; ein Doppelklick spielt einen ab</translation>
    </message>
    <message>
        <source>Add Files to the Play List</source>
        <translation>Dateien zur Wiedergabeliste hinzufügen</translation>
    </message>
    <message>
        <source>Remove from Play List</source>
        <translation>Aus der Wiedergabeliste entfernen</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Starts and stops recording the sound input</source>
        <translation>Startet und beendet die Aufnahme vom Audioeingang</translation>
    </message>
    <message>
        <source>Start or Stop Recording</source>
        <translation>Aufnahme starten oder beenden</translation>
    </message>
    <message>
        <source>Text Colour</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>More Menus</source>
        <translation>Weitere Menüs</translation>
    </message>
    <message>
        <source>More Toolbar Items</source>
        <translation>Weitere Symbole der Werkzeugleiste</translation>
    </message>
    <message>
        <source>Left Channel Bands</source>
        <translation>Bänder des linken Kanals</translation>
    </message>
    <message>
        <source>Left, Lowest Band</source>
        <translation>Links, tiefstes Band</translation>
    </message>
    <message>
        <source>Left, Lower Middle Band</source>
        <translation>Links, unteres mittleres Band</translation>
    </message>
    <message>
        <source>Left, Upper Middle Band</source>
        <translation>Links, oberes mittleres Band</translation>
    </message>
    <message>
        <source>Left, Highest Band</source>
        <translation>Links, höchstes Band</translation>
    </message>
    <message>
        <source>Right Channel Bands</source>
        <translation>Bänder des rechten Kanals</translation>
    </message>
    <message>
        <source>Right, Lowest Band</source>
        <translation>Rechts, tiefstes Band</translation>
    </message>
    <message>
        <source>Right, Lower Middle Band</source>
        <translation>Rechts, unteres mittleres Band</translation>
    </message>
    <message>
        <source>Right, Upper Middle Band</source>
        <translation>Rechts, oberes mittleres Band</translation>
    </message>
    <message>
        <source>Right, Highest Band</source>
        <translation>Rechts, höchstes Band</translation>
    </message>
    <message>
        <source>Left channel level in dB</source>
        <translation>Pegel des linken Kanals in dB</translation>
    </message>
    <message>
        <source>Right channel level in dB</source>
        <translation>Pegel des rechten Kanals in dB</translation>
    </message>
    <message>
        <source>%1× backwards</source>
        <extracomment>A speed read out: &quot;0.75×&quot;; backwards, &quot;0.75× backwards&quot;.</extracomment>
        <translation>%1× rückwärts</translation>
    </message>
    <message>
        <source>%1×</source>
        <translation>%1×</translation>
    </message>
    <message>
        <source>centre</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>left %1</source>
        <translation>links %1</translation>
    </message>
    <message>
        <source>right %1</source>
        <translation>rechts %1</translation>
    </message>
    <message>
        <source>%1, silent</source>
        <translation>%1, stumm</translation>
    </message>
    <message>
        <source>%1, %2 dB</source>
        <extracomment>A gain read out: the number shown, then the same in decibels.</extracomment>
        <translation>%1, %2 dB</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <extracomment>A meter band read out: its lit segments of the whole scale.</extracomment>
        <translation>%1 von %2</translation>
    </message>
    <message numerus="yes">
        <source>%n cent(s)</source>
        <translation>
            <numerusform>%n Cent</numerusform>
            <numerusform>%n Cent</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AudioDefaultPrefView</name>
    <message>
        <source>Rehearza starts with the gain you use now when you press the button below.</source>
        <translation>Wenn Sie auf die Taste unten klicken, startet Rehearza künftig mit der jetzt eingestellten Verstärkung.</translation>
    </message>
    <message>
        <source>Use the Current Gain at Start-up</source>
        <translation>Aktuelle Verstärkung beim Start verwenden</translation>
    </message>
    <message>
        <source>Remember speed and pitch for each track</source>
        <translation>Geschwindigkeit und Tonhöhe für jeden Titel merken</translation>
    </message>
    <message>
        <source>Each track keeps its speed, pitch, balance and gain, and gets them back when it loads.</source>
        <translation>Jeder Titel behält seine Geschwindigkeit, Tonhöhe, Balance und Verstärkung und bekommt sie beim Laden zurück.</translation>
    </message>
    <message>
        <source>Resume where I left off</source>
        <translation>Dort weitermachen, wo ich aufgehört habe</translation>
    </message>
    <message>
        <source>A track starts where it was when you left it, or from the beginning when it had played to its end.</source>
        <translation>Ein Titel beginnt dort, wo Sie ihn verlassen haben, oder von vorn, wenn er bis zum Ende gespielt wurde.</translation>
    </message>
</context>
<context>
    <name>AudioLevelsPanel</name>
    <message>
        <source>Levels</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
</context>
<context>
    <name>AudioRecord</name>
    <message>
        <source>The recording stays at “%1”.</source>
        <translation>Die Aufnahme liegt weiterhin unter „%1“.</translation>
    </message>
</context>
<context>
    <name>AudioRecordingWindow</name>
    <message>
        <source>Recorder</source>
        <translation>Rekorder</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Start or stop recording</source>
        <translation>Aufnahme starten oder beenden</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Stop and close the recorder</source>
        <translation>Aufnahme beenden und den Rekorder schließen</translation>
    </message>
</context>
<context>
    <name>BeatMenus</name>
    <message>
        <source>&amp;Halve Loop</source>
        <translation>Schleife &amp;halbieren</translation>
    </message>
    <message>
        <source>&amp;Double Loop</source>
        <translation>Schleife &amp;verdoppeln</translation>
    </message>
    <message>
        <source>Move Loop &amp;Earlier</source>
        <translation>Schleife &amp;früher</translation>
    </message>
    <message>
        <source>Move Loop &amp;Later</source>
        <translation>Schleife &amp;später</translation>
    </message>
    <message>
        <source>Set &amp;Tempo…</source>
        <translation>&amp;Tempo festlegen…</translation>
    </message>
    <message>
        <source>T&amp;ap Tempo</source>
        <translation>Tempo t&amp;ippen</translation>
    </message>
    <message>
        <source>&amp;Halve Tempo</source>
        <translation>Tempo &amp;halbieren</translation>
    </message>
    <message>
        <source>&amp;Double Tempo</source>
        <translation>Tempo &amp;verdoppeln</translation>
    </message>
    <message>
        <source>The &amp;First Bar Starts Here</source>
        <translation>&amp;Erster Takt beginnt hier</translation>
    </message>
    <message>
        <source>S&amp;nap Off</source>
        <translation>&amp;Nicht einrasten</translation>
    </message>
    <message>
        <source>Snap to &amp;Beats</source>
        <translation>An &amp;Schlägen einrasten</translation>
    </message>
    <message>
        <source>Snap to Ba&amp;rs</source>
        <translation>An &amp;Takten einrasten</translation>
    </message>
    <message>
        <source>Beat &amp;Grid</source>
        <translation>Takt&amp;raster</translation>
    </message>
    <message>
        <source>Time &amp;Signature</source>
        <translation>Takt&amp;art</translation>
    </message>
    <message>
        <source>&amp;Other…</source>
        <translation>&amp;Andere…</translation>
    </message>
    <message>
        <source>Loop &amp;Bars From Here</source>
        <translation>&amp;Takte ab hier als Schleife</translation>
    </message>
    <message>
        <source>1 Bar</source>
        <translation>1 Takt</translation>
    </message>
    <message>
        <source>%1 Bars</source>
        <translation>%1 Takte</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>A player for musicians who learn music by ear: slow down, loop and transpose audio and video files.</source>
        <translation>Ein Player für Musikerinnen und Musiker, die nach Gehör lernen: Audio- und Videodateien verlangsamen, in Schleifen wiederholen und transponieren.</translation>
    </message>
    <message>
        <source>Audio or video files to add to the play list; a running Rehearza is handed them.</source>
        <translation>Audio- oder Videodateien für die Wiedergabeliste; ein laufendes Rehearza erhält sie.</translation>
    </message>
    <message>
        <source>Try &apos;rehearza --help&apos;.</source>
        <translation>Siehe &apos;rehearza --help&apos;.</translation>
    </message>
    <message>
        <source>files</source>
        <comment>what --help calls the arguments</comment>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>[FILE...]</source>
        <translation>[DATEI...]</translation>
    </message>
</context>
<context>
    <name>ContinuousControls</name>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Tonhöhe</translation>
    </message>
</context>
<context>
    <name>FormatSummary</name>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message numerus="yes">
        <source>%n channels</source>
        <translation>
            <numerusform>%n Kanal</numerusform>
            <numerusform>%n Kanäle</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n-bit float</source>
        <translation>
            <numerusform>%n Bit Gleitkomma</numerusform>
            <numerusform>%n Bit Gleitkomma</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n-bit</source>
        <translation>
            <numerusform>%n Bit</numerusform>
            <numerusform>%n Bit</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GeneralPrefView</name>
    <message>
        <source>Show the audio level indicators</source>
        <translation>Pegelanzeigen einblenden</translation>
    </message>
    <message>
        <source>Colour of the scales and level read-outs:</source>
        <translation>Farbe der Skalen und Pegelwerte:</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
</context>
<context>
    <name>IsolatePanel</name>
    <message>
        <source>Isolate</source>
        <translation>Isolieren</translation>
    </message>
    <message>
        <source>Stereo place</source>
        <translation>Stereoposition</translation>
    </message>
    <message>
        <source>Keep only, or remove, what is panned at the place below</source>
        <translation>Nur behalten oder entfernen, was an der Position unten im Panorama liegt</translation>
    </message>
    <message>
        <source>Whole field</source>
        <translation>Ganzes Stereofeld</translation>
    </message>
    <message>
        <source>Keep only the place</source>
        <translation>Nur die Position behalten</translation>
    </message>
    <message>
        <source>Remove the place</source>
        <translation>Die Position entfernen</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Stereo place position</source>
        <translation>Stereoposition, Lage</translation>
    </message>
    <message>
        <source>-1 hard left, 0 the centre, 1 hard right</source>
        <translation>-1 ganz links, 0 die Mitte, 1 ganz rechts</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Stereo place width</source>
        <translation>Stereoposition, Breite</translation>
    </message>
    <message>
        <source>How much of the stereo field around the place</source>
        <translation>Wie viel des Stereofelds um die Position</translation>
    </message>
    <message>
        <source>Untouched below</source>
        <translation>Unverändert unterhalb</translation>
    </message>
    <message>
        <source>The bass and the kick stay as they are below this</source>
        <translation>Bass und Bassdrum bleiben unterhalb davon, wie sie sind</translation>
    </message>
    <message>
        <source> Hz</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Left only</source>
        <translation>Nur links</translation>
    </message>
    <message>
        <source>Right only</source>
        <translation>Nur rechts</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Left minus right</source>
        <translation>Links minus rechts</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>Hear only a range of frequencies</source>
        <translation>Nur einen Frequenzbereich hören</translation>
    </message>
    <message>
        <source>All frequencies</source>
        <translation>Alle Frequenzen</translation>
    </message>
    <message>
        <source>Bass (40–400 Hz)</source>
        <translation>Bass (40–400 Hz)</translation>
    </message>
    <message>
        <source>Guitar (80–1200 Hz)</source>
        <translation>Gitarre (80–1200 Hz)</translation>
    </message>
    <message>
        <source>Vocal (200–4000 Hz)</source>
        <translation>Gesang (200–4000 Hz)</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Eigenes</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Band from</source>
        <translation>Band von</translation>
    </message>
    <message>
        <source>0 for a low-pass</source>
        <translation>0 für einen Tiefpass</translation>
    </message>
    <message>
        <source>Up to</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Band up to</source>
        <translation>Band bis</translation>
    </message>
    <message>
        <source>0 for a high-pass</source>
        <translation>0 für einen Hochpass</translation>
    </message>
</context>
<context>
    <name>KeysPrefView</name>
    <message>
        <source>Menu items and their keys</source>
        <translation>Menübefehle und ihre Tasten</translation>
    </message>
    <message>
        <source>Menu Item</source>
        <translation>Menübefehl</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>Change Key…</source>
        <translation>Taste ändern …</translation>
    </message>
    <message>
        <source>Click, then press the new key (or the pedal that sends it); Escape gives up.</source>
        <translation>Klicken, dann die neue Taste drücken (oder das Pedal, das sie sendet); Escape bricht ab.</translation>
    </message>
    <message>
        <source>Clear Key</source>
        <translation>Taste entfernen</translation>
    </message>
    <message>
        <source>Restore Default Keys</source>
        <translation>Standardtasten wiederherstellen</translation>
    </message>
    <message>
        <source>Use It Here</source>
        <translation>Hier verwenden</translation>
    </message>
    <message>
        <source>Give the key to this item; the other is left without one.</source>
        <translation>Die Taste diesem Befehl geben; der andere bleibt ohne Taste.</translation>
    </message>
    <message>
        <source>MIDI</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <source>MIDI input:</source>
        <translation>MIDI-Eingang:</translation>
    </message>
    <message>
        <source>MIDI input</source>
        <translation>MIDI-Eingang</translation>
    </message>
    <message>
        <source>The MIDI pedal or controller Rehearza listens to.</source>
        <translation>Das MIDI-Pedal oder der Controller, auf den Rehearza hört.</translation>
    </message>
    <message>
        <source>Learn MIDI</source>
        <translation>MIDI lernen</translation>
    </message>
    <message>
        <source>Forget MIDI</source>
        <translation>MIDI vergessen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Rehearza</source>
        <translation>Rehearza</translation>
    </message>
    <message>
        <source>POSITION</source>
        <translation>POSITION</translation>
    </message>
    <message>
        <source>0:00:00.00</source>
        <translation>0:00:00.00</translation>
    </message>
    <message>
        <source>REMAINING</source>
        <translation>RESTZEIT</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Position in the track</source>
        <translation>Position im Titel</translation>
    </message>
    <message>
        <source>|◀</source>
        <translation>|◀</translation>
    </message>
    <message>
        <source>Go to the start (or to mark A while looping)</source>
        <translation>Zum Anfang (in der Schleife zu Marke A)</translation>
    </message>
    <message>
        <source>−60</source>
        <translation>−60</translation>
    </message>
    <message>
        <source>Back 60 seconds</source>
        <translation>60 Sekunden zurück</translation>
    </message>
    <message>
        <source>−10</source>
        <translation>−10</translation>
    </message>
    <message>
        <source>Back 10 seconds</source>
        <translation>10 Sekunden zurück</translation>
    </message>
    <message>
        <source>−1</source>
        <translation>−1</translation>
    </message>
    <message>
        <source>Back 1 second</source>
        <translation>1 Sekunde zurück</translation>
    </message>
    <message>
        <source>Play backward</source>
        <translation>Rückwärts abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play / pause</source>
        <translation>Wiedergabe / Pause</translation>
    </message>
    <message>
        <source>+1</source>
        <translation>+1</translation>
    </message>
    <message>
        <source>Forward 1 second</source>
        <translation>1 Sekunde vor</translation>
    </message>
    <message>
        <source>+10</source>
        <translation>+10</translation>
    </message>
    <message>
        <source>Forward 10 seconds</source>
        <translation>10 Sekunden vor</translation>
    </message>
    <message>
        <source>+30</source>
        <translation>+30</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>30 Sekunden vor</translation>
    </message>
    <message>
        <source>+60</source>
        <translation>+60</translation>
    </message>
    <message>
        <source>Forward 60 seconds</source>
        <translation>60 Sekunden vor</translation>
    </message>
    <message>
        <source>+300</source>
        <translation>+300</translation>
    </message>
    <message>
        <source>Forward 5 minutes</source>
        <translation>5 Minuten vor</translation>
    </message>
    <message>
        <source>Set mark A at the position</source>
        <translation>Marke A an die aktuelle Position setzen</translation>
    </message>
    <message>
        <source>Set mark B at the position</source>
        <translation>Marke B an die aktuelle Position setzen</translation>
    </message>
    <message>
        <source>Repeat the passage from A to B</source>
        <translation>Die Passage von A bis B als Schleife wiederholen</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Reset A/B</source>
        <translation>A/B zurücksetzen</translation>
    </message>
    <message>
        <source>Put A back at the start and B at the end</source>
        <translation>Marke A wieder an den Anfang und Marke B an das Ende setzen</translation>
    </message>
    <message>
        <source>SPEED</source>
        <translation>GESCHWINDIGKEIT</translation>
    </message>
    <message>
        <source>−</source>
        <translation>−</translation>
    </message>
    <message>
        <source>Slower by 0.05</source>
        <translation>Um 0.05 langsamer</translation>
    </message>
    <message>
        <source>Speed (negative plays backward)</source>
        <translation>Geschwindigkeit (negative Werte spielen rückwärts)</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Faster by 0.05</source>
        <translation>Um 0.05 schneller</translation>
    </message>
    <message>
        <source>1.0</source>
        <translation>1.0</translation>
    </message>
    <message>
        <source>Back to normal speed</source>
        <translation>Zurück zur normalen Geschwindigkeit</translation>
    </message>
    <message>
        <source>-2</source>
        <translation>-2</translation>
    </message>
    <message>
        <source>-1</source>
        <translation>-1</translation>
    </message>
    <message>
        <source>-.5</source>
        <translation>-.5</translation>
    </message>
    <message>
        <source>•</source>
        <translation>•</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>.5</source>
        <translation>.5</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>0.5×</source>
        <translation>0.5×</translation>
    </message>
    <message>
        <source>0.75×</source>
        <translation>0.75×</translation>
    </message>
    <message>
        <source>1.5×</source>
        <translation>1.5×</translation>
    </message>
    <message>
        <source>2×</source>
        <translation>2×</translation>
    </message>
    <message>
        <source>1 = normal speed</source>
        <translation>1 = normale Geschwindigkeit</translation>
    </message>
    <message>
        <source>PITCH</source>
        <translation>TONHÖHE</translation>
    </message>
    <message>
        <source>♭</source>
        <translation>♭</translation>
    </message>
    <message>
        <source>Down a semitone</source>
        <translation>Einen Halbton tiefer</translation>
    </message>
    <message>
        <source>Pitch shift in cents</source>
        <translation>Tonhöhenverschiebung in Cent</translation>
    </message>
    <message>
        <source>♯</source>
        <translation>♯</translation>
    </message>
    <message>
        <source>Up a semitone</source>
        <translation>Einen Halbton höher</translation>
    </message>
    <message>
        <source>No pitch shift</source>
        <translation>Keine Tonhöhenverschiebung</translation>
    </message>
    <message>
        <source>-12</source>
        <translation>-12</translation>
    </message>
    <message>
        <source>+12</source>
        <translation>+12</translation>
    </message>
    <message>
        <source>BASS</source>
        <translation>BÄSSE</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>128</source>
        <translation>128</translation>
    </message>
    <message>
        <source>TREBLE</source>
        <translation>HÖHEN</translation>
    </message>
    <message>
        <source>BALANCE</source>
        <translation>BALANCE</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>GAIN</source>
        <translation>VERSTÄRKUNG</translation>
    </message>
    <message>
        <source>0.5</source>
        <translation>0.5</translation>
    </message>
    <message>
        <source>Reset all</source>
        <translation>Alles zurücksetzen</translation>
    </message>
    <message>
        <source>Gain, tone, balance, speed and pitch back to their defaults</source>
        <translation>Verstärkung, Klang, Balance, Geschwindigkeit und Tonhöhe auf ihre Standardwerte zurücksetzen</translation>
    </message>
    <message>
        <source>Double-click a track to play it</source>
        <translation>Doppelklicken Sie auf einen Titel, um ihn abzuspielen</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Add files to the play list</source>
        <translation>Dateien zur Wiedergabeliste hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected track from the play list</source>
        <translation>Den ausgewählten Titel aus der Wiedergabeliste entfernen</translation>
    </message>
    <message>
        <source>0 items</source>
        <translation>0 Titel</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Controls</source>
        <translation>&amp;Steuerung</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Öffnen…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Exportieren…</translation>
    </message>
    <message>
        <source>&amp;Remove from Play List</source>
        <translation>Aus der Wiedergabeliste ent&amp;fernen</translation>
    </message>
    <message>
        <source>&amp;Clear Play List…</source>
        <translation>Wiedergabeliste &amp;leeren…</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>E&amp;instellungen…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Play / Pause</source>
        <translation>&amp;Wiedergabe / Pause</translation>
    </message>
    <message>
        <source>Play &amp;Backward</source>
        <translation>&amp;Rückwärts abspielen</translation>
    </message>
    <message>
        <source>Go to &amp;Start</source>
        <translation>Zum An&amp;fang</translation>
    </message>
    <message>
        <source>Back 1 Second</source>
        <translation>1 Sekunde zurück</translation>
    </message>
    <message>
        <source>Forward 1 Second</source>
        <translation>1 Sekunde vor</translation>
    </message>
    <message>
        <source>Back 10 Seconds</source>
        <translation>10 Sekunden zurück</translation>
    </message>
    <message>
        <source>Forward 10 Seconds</source>
        <translation>10 Sekunden vor</translation>
    </message>
    <message>
        <source>Forward 30 Seconds</source>
        <translation>30 Sekunden vor</translation>
    </message>
    <message>
        <source>Back 60 Seconds</source>
        <translation>60 Sekunden zurück</translation>
    </message>
    <message>
        <source>Forward 60 Seconds</source>
        <translation>60 Sekunden vor</translation>
    </message>
    <message>
        <source>Forward 5 Minutes</source>
        <translation>5 Minuten vor</translation>
    </message>
    <message>
        <source>Set Mark &amp;A</source>
        <translation>Marke &amp;A setzen</translation>
    </message>
    <message>
        <source>Set Mark &amp;B</source>
        <translation>Marke &amp;B setzen</translation>
    </message>
    <message>
        <source>&amp;Loop A to B</source>
        <translation>&amp;Schleife von A bis B</translation>
    </message>
    <message>
        <source>&amp;Level Meters</source>
        <translation>&amp;Pegelanzeige</translation>
    </message>
    <message>
        <source>&amp;Video</source>
        <translation>&amp;Video</translation>
    </message>
    <message>
        <source>Track &amp;Information</source>
        <translation>Titel&amp;informationen</translation>
    </message>
    <message>
        <source>Track &amp;Format</source>
        <translation>Titel&amp;format</translation>
    </message>
    <message>
        <source>Show or hide the track&apos;s format below the transport</source>
        <translation>Das Format des Titels unter den Wiedergabetasten ein- oder ausblenden</translation>
    </message>
    <message>
        <source>&amp;Recorder</source>
        <translation>&amp;Rekorder</translation>
    </message>
    <message>
        <source>Recording &amp;Window</source>
        <translation>&amp;Aufnahmefenster</translation>
    </message>
    <message>
        <source>&amp;About Rehearza</source>
        <translation>&amp;Über Rehearza</translation>
    </message>
    <message>
        <source>Check for &amp;Updates…</source>
        <translation>Nach &amp;Updates suchen…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Empty the play list</source>
        <translation>Die Wiedergabeliste leeren</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Show or hide the track information</source>
        <translation>Titelinformationen ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Levels</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>Show or hide the level meters</source>
        <translation>Pegelanzeige ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Show or hide the video</source>
        <translation>Video ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Save the track as it plays now</source>
        <translation>Den Titel so speichern, wie er gerade abgespielt wird</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Open the recorder</source>
        <translation>Den Rekorder öffnen</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>cents</source>
        <translation>Cent</translation>
    </message>
    <message>
        <source>00:00:00.00</source>
        <translation>00:00:00.00</translation>
    </message>
    <message>
        <source>Faster by 0.01</source>
        <translation>Um 0.01 schneller</translation>
    </message>
    <message>
        <source>Slower by 0.01</source>
        <translation>Um 0.01 langsamer</translation>
    </message>
    <message>
        <source>&amp;Normal Speed</source>
        <translation>&amp;Normale Geschwindigkeit</translation>
    </message>
    <message>
        <source>Pitch Up a Semitone</source>
        <translation>Einen Halbton höher</translation>
    </message>
    <message>
        <source>Pitch Down a Semitone</source>
        <translation>Einen Halbton tiefer</translation>
    </message>
    <message>
        <source>Pitch Up 10 Cents</source>
        <translation>10 Cent höher</translation>
    </message>
    <message>
        <source>Pitch Down 10 Cents</source>
        <translation>10 Cent tiefer</translation>
    </message>
    <message>
        <source>N&amp;ormal Pitch</source>
        <translation>Normale T&amp;onhöhe</translation>
    </message>
    <message>
        <source>&amp;Speed Trainer and Count-In</source>
        <translation>&amp;Geschwindigkeitstrainer und Einzähler</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Metro&amp;nome</source>
        <translation>Metro&amp;nom</translation>
    </message>
    <message>
        <source>&amp;Isolate…</source>
        <translation>&amp;Isolieren…</translation>
    </message>
    <message>
        <source>Hear a part alone: by its place in the stereo field, its channel or its band</source>
        <translation>Eine Stimme allein hören: nach ihrer Stereoposition, ihrem Kanal oder ihrem Frequenzband</translation>
    </message>
    <message>
        <source>Previous Loop</source>
        <translation>Vorige Schleife</translation>
    </message>
    <message>
        <source>Next Loop</source>
        <translation>Nächste Schleife</translation>
    </message>
    <message>
        <source>Start or Stop the Speed &amp;Trainer</source>
        <translation>Tempo&amp;trainer starten oder beenden</translation>
    </message>
</context>
<context>
    <name>MidiTrigger</name>
    <message>
        <source>Note %1, channel %2</source>
        <extracomment>A MIDI note and its channel: &quot;Note C4, channel 1&quot;.</extracomment>
        <translation>Note %1, Kanal %2</translation>
    </message>
    <message>
        <source>Controller %1, channel %2</source>
        <translation>Controller %1, Kanal %2</translation>
    </message>
    <message>
        <source>Program %1, channel %2</source>
        <translation>Programm %1, Kanal %2</translation>
    </message>
</context>
<context>
    <name>PracticePanel</name>
    <message>
        <source>&amp;Practice View</source>
        <translation>Ü&amp;bungsansicht</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>Zoom to &amp;Loop</source>
        <translation>Auf die &amp;Schleife zoomen</translation>
    </message>
    <message>
        <source>&amp;Follow Playhead</source>
        <translation>Der Wiedergabeposition &amp;folgen</translation>
    </message>
    <message>
        <source>Keep &amp;Centred</source>
        <translation>In der &amp;Mitte halten</translation>
    </message>
    <message>
        <source>Page by P&amp;age</source>
        <translation>&amp;Seitenweise</translation>
    </message>
    <message>
        <source>&amp;Mix the Channels</source>
        <translation>Kanäle &amp;mischen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Chords per &amp;Beat</source>
        <translation>&amp;Akkorde je Schlag</translation>
    </message>
    <message>
        <source>Chords per Ba&amp;r</source>
        <translation>Akkorde je &amp;Takt</translation>
    </message>
</context>
<context>
    <name>PrefsWindow</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>RZController</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>R%1</source>
        <extracomment>The balance on its reset button: R (right) or L (left) and the amount, &quot;R0.25&quot;.</extracomment>
        <translation>R%1</translation>
    </message>
    <message>
        <source>L%1</source>
        <translation>L%1</translation>
    </message>
    <message>
        <source>Exporting “%1”…</source>
        <translation>„%1“ wird exportiert…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>The movie “%1” could not be written.</source>
        <translation>Die Datei „%1“ konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>This file contains DRM protection, added by the producer of the audio/video.</source>
        <translation>Diese Datei enthält einen DRM-Kopierschutz, den der Hersteller des Audio- oder Videomaterials hinzugefügt hat.</translation>
    </message>
    <message>
        <source>It cannot be edited.</source>
        <translation>Sie kann nicht bearbeitet werden.</translation>
    </message>
    <message numerus="yes">
        <source>%n track(s)</source>
        <extracomment>The count below the play list; in English &quot;1 Track&quot;, &quot;2 items&quot;.</extracomment>
        <translation>
            <numerusform>%n Titel</numerusform>
            <numerusform>%n Titel</numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Audio and video files (%1)</source>
        <translation>Audio- und Videodateien (%1)</translation>
    </message>
    <message>
        <source>Your Rehearza play list will be cleared.</source>
        <translation>Ihre Rehearza-Wiedergabeliste wird geleert.</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>MPEG-1 Muxed</source>
        <translation>MPEG-1 Muxed</translation>
    </message>
    <message>
        <source>Turn on/off the audio level indicators.</source>
        <translation>Die Pegelanzeigen ein- oder ausschalten.</translation>
    </message>
    <message>
        <source>Turn on/off the automatic software update check.</source>
        <translation>Die automatische Suche nach Softwareaktualisierungen ein- oder ausschalten.</translation>
    </message>
    <message>
        <source>Set the audio level used when Rehearza starts up.</source>
        <translation>Die Lautstärke festlegen, mit der Rehearza startet.</translation>
    </message>
    <message>
        <source>The recording stays at “%1”.</source>
        <translation>Die Aufnahme liegt weiterhin unter „%1“.</translation>
    </message>
    <message>
        <source>No sound output was found.</source>
        <translation>Es wurde keine Audioausgabe gefunden.</translation>
    </message>
    <message>
        <source>The track plays on, but silently. Connect headphones or speakers, or choose a sound output in the system settings, then press play again.</source>
        <translation>Der Titel läuft weiter, aber ohne Ton. Schließen Sie Kopfhörer oder Lautsprecher an oder wählen Sie in den Systemeinstellungen eine Audioausgabe, und starten Sie die Wiedergabe dann erneut.</translation>
    </message>
    <message>
        <source>its name holds a character the play list cannot keep</source>
        <translation>der Name enthält ein Zeichen, das die Wiedergabeliste nicht speichern kann</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>not a kind of file Rehearza plays</source>
        <translation>keine Dateiart, die Rehearza abspielt</translation>
    </message>
    <message>
        <source>holds no sound or video Rehearza can play</source>
        <translation>enthält weder Ton noch Video, das Rehearza abspielen kann</translation>
    </message>
    <message>
        <source>A copy of it was kept as “%1”. The list starts with what could be read.</source>
        <translation>Eine Kopie wurde als „%1“ aufbewahrt. Die Liste beginnt mit dem, was gelesen werden konnte.</translation>
    </message>
    <message>
        <source>It is left as it is and will not be replaced. The list starts with what could be read.</source>
        <translation>Sie bleibt unverändert und wird nicht ersetzt. Die Liste beginnt mit dem, was gelesen werden konnte.</translation>
    </message>
    <message>
        <source>Your play list could not be read in full.</source>
        <translation>Ihre Wiedergabeliste konnte nicht vollständig gelesen werden.</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>its name is not valid UTF-8 text, so Rehearza cannot find it; renaming the file will help</source>
        <translation>der Name ist kein gültiger UTF-8-Text, daher kann Rehearza die Datei nicht finden; ein Umbenennen der Datei hilft</translation>
    </message>
    <message>
        <source>“%1”: %2</source>
        <translation>„%1“: %2</translation>
    </message>
    <message>
        <source>This file could not be opened.</source>
        <translation>Diese Datei konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>These files could not be opened.</source>
        <translation>Diese Dateien konnten nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>Umbenennen…</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Rename Loop</source>
        <translation>Schleife umbenennen</translation>
    </message>
    <message>
        <source>Rename Marker</source>
        <translation>Marker umbenennen</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Marker %1</source>
        <translation>Marker %1</translation>
    </message>
    <message>
        <source>Loop %1</source>
        <translation>Schleife %1</translation>
    </message>
    <message>
        <source>Save Loop</source>
        <translation>Schleife speichern</translation>
    </message>
    <message>
        <source>Name of the loop from A to B:</source>
        <translation>Name der Schleife von A bis B:</translation>
    </message>
    <message>
        <source>Export Loop</source>
        <translation>Schleife exportieren</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Pass %1</source>
        <extracomment>The passes the trainer has played; a dash before the first.</extracomment>
        <translation>Durchgang %1</translation>
    </message>
    <message>
        <source>Pass –</source>
        <translation>Durchgang –</translation>
    </message>
    <message>
        <source>its name is longer than the system allows</source>
        <translation>sein Name ist länger, als das System erlaubt</translation>
    </message>
    <message numerus="yes">
        <source>%n files in all:</source>
        <translation>
            <numerusform>%n Datei insgesamt:</numerusform>
            <numerusform>%n Dateien insgesamt:</numerusform>
        </translation>
    </message>
    <message>
        <source>Set A</source>
        <translation>A setzen</translation>
    </message>
    <message>
        <source>Set B</source>
        <translation>B setzen</translation>
    </message>
    <message>
        <source>Reset A and B</source>
        <translation>A und B zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederholen: %1</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Delete Loop</source>
        <translation>Schleife löschen</translation>
    </message>
    <message>
        <source>Delete Marker</source>
        <translation>Marker löschen</translation>
    </message>
    <message>
        <source>Add Marker</source>
        <translation>Marker hinzufügen</translation>
    </message>
    <message>
        <source>Recall Loop</source>
        <translation>Schleife abrufen</translation>
    </message>
    <message>
        <source>Move Loop</source>
        <translation>Schleife verschieben</translation>
    </message>
    <message>
        <source>Set A and B</source>
        <translation>A und B setzen</translation>
    </message>
    <message>
        <source>Move A</source>
        <translation>A verschieben</translation>
    </message>
    <message>
        <source>Move B</source>
        <translation>B verschieben</translation>
    </message>
    <message>
        <source>The loop is playing A to B: switch the loop off to go elsewhere</source>
        <translation>Die Schleife spielt von A bis B: schalten Sie die Schleife aus, um an eine andere Stelle zu gehen</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>Choose the keys and the MIDI pedals of the menu items.</source>
        <translation>Die Tasten und MIDI-Pedale der Menübefehle wählen.</translation>
    </message>
    <message>
        <source>Move Grid</source>
        <translation>Raster verschieben</translation>
    </message>
    <message>
        <source>The track has no beat grid yet</source>
        <translation>Der Titel hat noch kein Taktraster</translation>
    </message>
    <message>
        <source>Loop 1 Bar</source>
        <translation>Schleife über 1 Takt</translation>
    </message>
    <message>
        <source>Loop %1 Bars</source>
        <translation>Schleife über %1 Takte</translation>
    </message>
    <message>
        <source>Halve Loop</source>
        <translation>Schleife halbieren</translation>
    </message>
    <message>
        <source>Double Loop</source>
        <translation>Schleife verdoppeln</translation>
    </message>
    <message>
        <source>Move Loop Earlier</source>
        <translation>Schleife früher</translation>
    </message>
    <message>
        <source>Move Loop Later</source>
        <translation>Schleife später</translation>
    </message>
    <message>
        <source>Set Tempo</source>
        <translation>Tempo festlegen</translation>
    </message>
    <message>
        <source>Beats per minute:</source>
        <translation>Schläge pro Minute:</translation>
    </message>
    <message>
        <source>Tap on with the beat</source>
        <translation>Weiter im Takt tippen</translation>
    </message>
    <message>
        <source>Tap Tempo</source>
        <translation>Tempo tippen</translation>
    </message>
    <message>
        <source>Halve Tempo</source>
        <translation>Tempo halbieren</translation>
    </message>
    <message>
        <source>Double Tempo</source>
        <translation>Tempo verdoppeln</translation>
    </message>
    <message>
        <source>Time Signature</source>
        <translation>Taktart</translation>
    </message>
    <message>
        <source>Beats a bar:</source>
        <translation>Schläge pro Takt:</translation>
    </message>
    <message>
        <source>First Bar Here</source>
        <translation>Erster Takt hier</translation>
    </message>
    <message>
        <source>“%1” is not a chord name (such as Am, G7 or N).</source>
        <translation>„%1“ ist kein Akkordname (wie Am, G7 oder N).</translation>
    </message>
    <message>
        <source>“%1” is not a key (such as E minor or Bb major).</source>
        <translation>„%1“ ist keine Tonart (wie E minor oder Bb major).</translation>
    </message>
</context>
<context>
    <name>Recorder</name>
    <message>
        <source>No sound input was found.</source>
        <translation>Es wurde kein Audioeingang gefunden.</translation>
    </message>
    <message>
        <source>Connect a microphone or an audio interface, then press record again.</source>
        <translation>Schließen Sie ein Mikrofon oder ein Audio-Interface an, und starten Sie die Aufnahme dann erneut.</translation>
    </message>
</context>
<context>
    <name>Recording</name>
    <message>
        <source>The recording could not start.</source>
        <translation>Die Aufnahme konnte nicht beginnen.</translation>
    </message>
    <message>
        <source>The folder “%1” could not be made.</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>A file named “%1” exists already.</source>
        <translation>Eine Datei namens „%1“ ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>Save Recording</source>
        <translation>Aufnahme speichern</translation>
    </message>
    <message>
        <source>The recording is at “%1”.</source>
        <translation>Die Aufnahme liegt unter „%1“.</translation>
    </message>
    <message>
        <source>Its folder was moved while it was being recorded, so it was kept there, whole, and not moved again.</source>
        <translation>Ihr Ordner wurde während der Aufnahme verschoben; sie ist dort vollständig erhalten und wurde nicht noch einmal verschoben.</translation>
    </message>
</context>
<context>
    <name>RecordingWindow</name>
    <message>
        <source>Recording</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Start or stop recording</source>
        <translation>Aufnahme starten oder beenden</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdate</name>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>Rehearza Software Update</source>
        <translation>Rehearza-Softwareaktualisierung</translation>
    </message>
    <message>
        <source>Visit Web Page</source>
        <translation>Webseite besuchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
</context>
<context>
    <name>SpeedTrainerPanel</name>
    <message>
        <source>Speed Trainer and Count-In</source>
        <translation>Geschwindigkeitstrainer und Einzähler</translation>
    </message>
    <message>
        <source>Start at</source>
        <translation>Beginnen bei</translation>
    </message>
    <message>
        <source>Start speed</source>
        <translation>Anfangsgeschwindigkeit</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Speed step</source>
        <translation>Geschwindigkeitsschritt</translation>
    </message>
    <message>
        <source>Passes per step</source>
        <translation>Durchgänge je Schritt</translation>
    </message>
    <message>
        <source>Up to</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Target speed</source>
        <translation>Zielgeschwindigkeit</translation>
    </message>
    <message>
        <source>Pass –</source>
        <translation>Durchgang –</translation>
    </message>
    <message>
        <source>–</source>
        <translation>–</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Loop A to B, raising the speed each time through</source>
        <translation>Schleife von A bis B, bei jedem Durchgang etwas schneller</translation>
    </message>
    <message>
        <source>Count-in</source>
        <translation>Einzähler</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Clicks</source>
        <translation>Klicks</translation>
    </message>
    <message>
        <source>Silent gap</source>
        <translation>Stille Pause</translation>
    </message>
    <message>
        <source>Count-in before</source>
        <translation>Zeitpunkt des Einzählers</translation>
    </message>
    <message>
        <source>Before each pass</source>
        <translation>Vor jedem Durchgang</translation>
    </message>
    <message>
        <source>Before the first pass</source>
        <translation>Vor dem ersten Durchgang</translation>
    </message>
    <message>
        <source>Count-in clicks</source>
        <translation>Klicks des Einzählers</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Count-in tempo</source>
        <translation>Tempo des Einzählers</translation>
    </message>
    <message>
        <source> BPM</source>
        <translation> BPM</translation>
    </message>
    <message>
        <source>Tap</source>
        <translation>Tippen</translation>
    </message>
    <message>
        <source>Tap the beat to set the tempo</source>
        <translation>Den Takt mittippen, um das Tempo festzulegen</translation>
    </message>
    <message>
        <source>Gap</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Gap length</source>
        <translation>Länge der Pause</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
</context>
<context>
    <name>SupportFolderMove</name>
    <message>
        <source>Rehearza found older copies of its files beside newer ones and kept both.</source>
        <translation>Rehearza hat ältere Kopien seiner Dateien neben neueren gefunden und beide behalten.</translation>
    </message>
    <message>
        <source>In %1 the older ones are kept: %2.</source>
        <translation>In %1 sind die älteren behalten: %2.</translation>
    </message>
</context>
<context>
    <name>TrackInfoWindow</name>
    <message>
        <source>Track Information</source>
        <translation>Titelinformationen</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Size (bytes)</source>
        <translation>Größe (Bytes)</translation>
    </message>
</context>
<context>
    <name>TrackStore</name>
    <message>
        <source>it is damaged</source>
        <translation>sie ist beschädigt</translation>
    </message>
    <message>
        <source>it was made by a newer version of Rehearza</source>
        <translation>sie stammt von einer neueren Version von Rehearza</translation>
    </message>
    <message>
        <source>it cannot be written</source>
        <translation>sie kann nicht beschrieben werden</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>ein anderes Programm hält sie gesperrt</translation>
    </message>
    <message>
        <source>The track database “%1” could not be used: %2 (%3).</source>
        <translation>Die Titeldatenbank „%1“ konnte nicht verwendet werden: %2 (%3).</translation>
    </message>
    <message>
        <source>the disk that holds it is full (%1 KB free, it needs at least %2 KB)</source>
        <translation>der Datenträger, auf dem sie liegt, ist voll (%1 KB frei, sie braucht mindestens %2 KB)</translation>
    </message>
    <message>
        <source>it cannot be written now</source>
        <translation>sie kann gerade nicht beschrieben werden</translation>
    </message>
    <message>
        <source> It was kept as “%1”.</source>
        <translation> Sie wurde als „%1“ aufbewahrt.</translation>
    </message>
    <message>
        <source> A new one was made.</source>
        <translation> Eine neue wurde angelegt.</translation>
    </message>
    <message>
        <source> Changes wait until it can take them.</source>
        <translation> Änderungen warten, bis sie sie aufnehmen kann.</translation>
    </message>
    <message>
        <source> Its loops and markers are shown, and changes wait until it can take them.</source>
        <translation> Ihre Schleifen und Marker werden angezeigt, und Änderungen warten, bis sie sie aufnehmen kann.</translation>
    </message>
    <message>
        <source>the loop “%1”</source>
        <translation>die Schleife „%1“</translation>
    </message>
    <message>
        <source>a loop&apos;s new name “%1”</source>
        <translation>der neue Name „%1“ einer Schleife</translation>
    </message>
    <message>
        <source>a loop&apos;s removal</source>
        <translation>das Entfernen einer Schleife</translation>
    </message>
    <message>
        <source>the new order of the loops</source>
        <translation>die neue Reihenfolge der Schleifen</translation>
    </message>
    <message>
        <source>the marker “%1”</source>
        <translation>der Marker „%1“</translation>
    </message>
    <message>
        <source>a marker&apos;s new name “%1”</source>
        <translation>der neue Name „%1“ eines Markers</translation>
    </message>
    <message>
        <source>a marker&apos;s removal</source>
        <translation>das Entfernen eines Markers</translation>
    </message>
    <message>
        <source>a track&apos;s speed, pitch and place</source>
        <translation>Tempo, Tonhöhe und Stelle eines Titels</translation>
    </message>
    <message>
        <source>The track database “%1” cannot take changes now: %2 (%3).</source>
        <translation>Die Titeldatenbank „%1“ kann gerade keine Änderungen aufnehmen: %2 (%3).</translation>
    </message>
    <message>
        <source>a track&apos;s beats and bars</source>
        <translation>die Schläge und Takte eines Titels</translation>
    </message>
    <message>
        <source>a track&apos;s key and chords</source>
        <translation>Tonart und Akkorde eines Titels</translation>
    </message>
</context>
<context>
    <name>UpdatePrefView</name>
    <message>
        <source>Check for a newer version when Rehearza starts</source>
        <translation>Beim Start von Rehearza nach einer neueren Version suchen</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Jetzt suchen</translation>
    </message>
</context>
<context>
    <name>UpdateServer</name>
    <message>
        <source>the update server address &quot;%1&quot; is not an http or https address</source>
        <translation>die Adresse des Update-Servers „%1“ ist keine http- oder https-Adresse</translation>
    </message>
</context>
<context>
    <name>VersionList</name>
    <message>
        <source>the version list is empty</source>
        <translation>die Versionsliste ist leer</translation>
    </message>
    <message>
        <source>the version list is larger than 64 KiB</source>
        <translation>die Versionsliste ist größer als 64 KiB</translation>
    </message>
    <message>
        <source>the version list is not a property list</source>
        <translation>die Versionsliste ist keine Eigenschaftsliste</translation>
    </message>
    <message>
        <source>the version list holds no dictionary</source>
        <translation>die Versionsliste enthält kein Dictionary</translation>
    </message>
</context>
<context>
    <name>VideoPanel</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
</context>
<context>
    <name>WaveformPanel</name>
    <message>
        <source>Export &amp;Loop…</source>
        <translation>&amp;Schleife exportieren…</translation>
    </message>
    <message>
        <source>Sa&amp;ve Loop…</source>
        <translation>Schleife s&amp;peichern…</translation>
    </message>
    <message>
        <source>Add &amp;Marker</source>
        <translation>&amp;Marker hinzufügen</translation>
    </message>
    <message>
        <source>Previous Marker</source>
        <translation>Vorheriger Marker</translation>
    </message>
    <message>
        <source>Next Marker</source>
        <translation>Nächster Marker</translation>
    </message>
    <message>
        <source>&amp;Waveform</source>
        <translation>&amp;Wellenform</translation>
    </message>
    <message>
        <source>Waveform</source>
        <translation>Wellenform</translation>
    </message>
    <message>
        <source>Loops and markers</source>
        <translation>Schleifen und Marker</translation>
    </message>
    <message>
        <source>Double-click a loop to play it, a marker to go there; drag the loops into your order; right-click, or F2 and Delete, to rename or delete</source>
        <translation>Doppelklicken Sie auf eine Schleife, um sie abzuspielen, oder auf einen Marker, um dorthin zu springen; ziehen Sie die Schleifen in Ihre Reihenfolge; Rechtsklick, F2 oder Entf zum Umbenennen oder Löschen</translation>
    </message>
    <message>
        <source>Saved &amp;Loops</source>
        <translation>Gespeicherte Sch&amp;leifen</translation>
    </message>
    <message>
        <source>Loop %1</source>
        <translation>Schleife %1</translation>
    </message>
    <message>
        <source>&amp;Tune to A440</source>
        <translation>Auf A440 s&amp;timmen</translation>
    </message>
</context>
<context>
    <name>rz::BeatLane</name>
    <message>
        <source>Beats and bars</source>
        <translation>Schläge und Takte</translation>
    </message>
    <message>
        <source>Finding the beats… %1%</source>
        <extracomment>While the track&apos;s beats are being found: how far that has come.</extracomment>
        <translation>Schläge werden gesucht… %1%</translation>
    </message>
    <message>
        <source>%1 BPM %2</source>
        <extracomment>The beat grid&apos;s tempo and time signature, e.g. &quot;120.0 BPM 4/4&quot;.</extracomment>
        <translation>%1 BPM %2</translation>
    </message>
</context>
<context>
    <name>rz::BoundedFetch</name>
    <message>
        <source>the update server did not answer in time</source>
        <translation>der Update-Server hat nicht rechtzeitig geantwortet</translation>
    </message>
    <message>
        <source>the update server took too long to send it</source>
        <translation>der Update-Server hat zu lange zum Senden gebraucht</translation>
    </message>
    <message>
        <source>the server offers %1, more than the %2 allowed</source>
        <translation>der Server bietet %1 an, mehr als die erlaubten %2</translation>
    </message>
    <message>
        <source>the server sent more than the %1 allowed</source>
        <translation>der Server hat mehr als die erlaubten %1 gesendet</translation>
    </message>
    <message>
        <source>cannot write: %1</source>
        <translation>Schreiben nicht möglich: %1</translation>
    </message>
    <message>
        <source>the transfer was cut off after %1 of %2 bytes</source>
        <translation>die Übertragung brach nach %1 von %2 Bytes ab</translation>
    </message>
    <message>
        <source>the server redirected from https to plain http</source>
        <translation>der Server hat von https auf unverschlüsseltes http umgeleitet</translation>
    </message>
    <message>
        <source>the update server closed the connection early</source>
        <translation>der Update-Server hat die Verbindung vorzeitig geschlossen</translation>
    </message>
    <message>
        <source>the update server answered %1 %2</source>
        <translation>der Update-Server antwortete mit %1 %2</translation>
    </message>
    <message>
        <source>the update server sent data that could not be unpacked</source>
        <translation>der Update-Server hat Daten gesendet, die sich nicht entpacken ließen</translation>
    </message>
    <message>
        <source>the update server redirected to an address that is not http(s)</source>
        <translation>der Update-Server hat auf eine Adresse umgeleitet, die nicht mit http(s) beginnt</translation>
    </message>
    <message>
        <source>the update server redirected too many times</source>
        <translation>der Update-Server hat zu oft umgeleitet</translation>
    </message>
</context>
<context>
    <name>rz::KeyCapture</name>
    <message>
        <source>Press the new key…</source>
        <translation>Neue Taste drücken …</translation>
    </message>
</context>
<context>
    <name>rz::KeysPane</name>
    <message>
        <source>%1 is already the key of “%2”.</source>
        <extracomment>A key the user pressed for a menu item, already the key of another item.</extracomment>
        <translation>%1 ist schon die Taste von „%2“.</translation>
    </message>
</context>
<context>
    <name>rz::LoopLane</name>
    <message>
        <source>Rename…</source>
        <translation>Umbenennen…</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Export This Loop…</source>
        <translation>Diese Schleife exportieren…</translation>
    </message>
    <message>
        <source>Set as A–B</source>
        <translation>Als A–B setzen</translation>
    </message>
</context>
<context>
    <name>rz::MainInterface</name>
    <message>
        <source>%1, value</source>
        <extracomment>The accessible name of a spin box&apos;s text field: the box&apos;s name and this.</extracomment>
        <translation>%1, Wert</translation>
    </message>
</context>
<context>
    <name>rz::MarkerLane</name>
    <message>
        <source>%1 (%2)</source>
        <extracomment>Markers at one spot: the first one&apos;s name and how many there are.</extracomment>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>rz::MidiPane</name>
    <message>
        <source>Move the controller that is to drive “%1” now.</source>
        <translation>Jetzt den Controller bewegen, der „%1“ steuern soll.</translation>
    </message>
    <message>
        <source>Press the pedal that is to drive “%1” now.</source>
        <translation>Jetzt das Pedal drücken, das „%1“ auslösen soll.</translation>
    </message>
    <message>
        <source>“%1” now answers to %2.</source>
        <translation>„%1“ reagiert jetzt auf %2.</translation>
    </message>
    <message>
        <source>“%1” lost it.</source>
        <translation>„%1“ hat es verloren.</translation>
    </message>
    <message>
        <source>Continuous Controls</source>
        <translation>Stufenlose Regler</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>Every Input</source>
        <translation>Alle Eingänge</translation>
    </message>
    <message>
        <source>%1 (not there)</source>
        <extracomment>A MIDI input chosen earlier that is not plugged in now.</extracomment>
        <translation>%1 (nicht vorhanden)</translation>
    </message>
    <message>
        <source>No MIDI input is open.</source>
        <translation>Kein MIDI-Eingang ist geöffnet.</translation>
    </message>
    <message>
        <source>Open: %1</source>
        <translation>Geöffnet: %1</translation>
    </message>
    <message>
        <source>Press the Pedal Now…</source>
        <translation>Jetzt das Pedal drücken …</translation>
    </message>
    <message>
        <source>Learn MIDI</source>
        <translation>MIDI lernen</translation>
    </message>
    <message>
        <source>Choose a MIDI input first.</source>
        <translation>Zuerst einen MIDI-Eingang wählen.</translation>
    </message>
    <message>
        <source>Click, then press the pedal, key or controller that is to drive the chosen item.</source>
        <translation>Klicken, dann das Pedal, die Taste oder den Controller betätigen, der den gewählten Befehl steuern soll.</translation>
    </message>
</context>
<context>
    <name>rz::MissingFiles</name>
    <message>
        <source>“%1” was not found.</source>
        <translation>„%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>It is no longer at “%1”. If it was moved or renamed, locate it, and the play list will play it from there.</source>
        <translation>Die Datei liegt nicht mehr unter „%1“. Wurde sie verschoben oder umbenannt, suchen Sie sie, und die Wiedergabeliste spielt sie von dort.</translation>
    </message>
    <message>
        <source>Locate…</source>
        <translation>Suchen…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Locate “%1”</source>
        <translation>„%1“ suchen</translation>
    </message>
</context>
<context>
    <name>rz::OverviewBar</name>
    <message>
        <source>The whole track: press or drag to see that place</source>
        <translation>Der ganze Titel: drücken oder ziehen, um diese Stelle zu sehen</translation>
    </message>
</context>
<context>
    <name>rz::PlayListModel</name>
    <message>
        <source>Not found: %1</source>
        <translation>Nicht gefunden: %1</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
</context>
<context>
    <name>rz::PracticeWindow</name>
    <message>
        <source>Practice View</source>
        <translation>Übungsansicht</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
</context>
<context>
    <name>rz::SoftwareUpdater</name>
    <message>
        <source>Unable to check for a new version of Rehearza: %1.</source>
        <translation>Es konnte nicht nach einer neuen Version von Rehearza gesucht werden: %1.</translation>
    </message>
    <message>
        <source>A new version of Rehearza is available.</source>
        <translation>Eine neue Version von Rehearza ist verfügbar.</translation>
    </message>
    <message>
        <source>You have the latest version of Rehearza.</source>
        <translation>Sie haben die neueste Version von Rehearza.</translation>
    </message>
    <message>
        <source>cannot write to %1: %2</source>
        <translation>in %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the server sent an empty file</source>
        <translation>der Server hat eine leere Datei gesendet</translation>
    </message>
    <message>
        <source>A disc image containing the new version of Rehearza has been downloaded to your desktop.</source>
        <translation>Ein Disk-Image mit der neuen Version von Rehearza wurde auf Ihren Schreibtisch heruntergeladen.</translation>
    </message>
    <message>
        <source>The disc image could not be downloaded: %1.</source>
        <translation>Das Disk-Image konnte nicht heruntergeladen werden: %1.</translation>
    </message>
    <message>
        <source>the panel was closed</source>
        <translation>das Fenster wurde geschlossen</translation>
    </message>
</context>
<context>
    <name>rz::TrackStoreNotice</name>
    <message>
        <source>Not yet written to the track database (%1): %2.</source>
        <translation>Noch nicht in die Titeldatenbank geschrieben (%1): %2.</translation>
    </message>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> und %n weitere</numerusform>
            <numerusform> und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>rz::WaveformLane</name>
    <message>
        <source>Click to go there, drag to set A and B; wheel to scroll, Ctrl+wheel to zoom</source>
        <translation>Klicken, um dorthin zu springen, ziehen, um A und B zu setzen; Mausrad zum Blättern, Strg+Mausrad zum Zoomen</translation>
    </message>
</context>
<context>
    <name>rz::WindowKeys</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
</TS>
