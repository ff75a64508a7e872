<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
</context>
</TS>
