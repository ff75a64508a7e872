<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Accessibility</name>
    <message numerus="yes">
        <source>%n cent(s)</source>
        <translation>
            <numerusform>%n cent</numerusform>
            <numerusform>%n cents</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FormatSummary</name>
    <message numerus="yes">
        <source>%n channels</source>
        <translation>
            <numerusform>%n channel</numerusform>
            <numerusform>%n channels</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n-bit float</source>
        <translation>
            <numerusform>%n-bit float</numerusform>
            <numerusform>%n-bit float</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n-bit</source>
        <translation>
            <numerusform>%n-bit</numerusform>
            <numerusform>%n-bit</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RZController</name>
    <message numerus="yes">
        <source>%n track(s)</source>
        <extracomment>The count below the play list; in English &quot;1 Track&quot;, &quot;2 items&quot;.</extracomment>
        <translation>
            <numerusform>%n Track</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files in all:</source>
        <translation>
            <numerusform>%n file in all:</numerusform>
            <numerusform>%n files in all:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>rz::TrackStoreNotice</name>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> and %n more</numerusform>
            <numerusform> and %n more</numerusform>
        </translation>
    </message>
</context>
</TS>
