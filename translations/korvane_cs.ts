<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="en">
<context>
    <name>Korvane</name>
    <message>
        <source>Begins</source>
        <translation>Začíná</translation>
    </message>
    <message>
        <source>Continue at once</source>
        <translation>Pokračuj hned</translation>
    </message>
    <message>
        <source>Brain list, one brain a line</source>
        <translation>Seznam AI, na každém řádku jedna</translation>
    </message>
    <message>
        <source>Start the tournament</source>
        <translation>Spusť turnaj</translation>
    </message>
    <message>
        <source>Stop the tournament</source>
        <translation>Ukonči turnaj</translation>
    </message>
    <message>
        <source>Pause the game</source>
        <translation>Pozastav hru</translation>
    </message>
    <message>
        <source>Games of each pair</source>
        <translation>Počet partií každé dvojice</translation>
    </message>
    <message>
        <source>Time for one move</source>
        <translation>Čas na jeden tah</translation>
    </message>
    <message>
        <source>Time a brain may overrun, in ms</source>
        <translation>O kolik smí AI čas překročit, v ms</translation>
    </message>
    <message>
        <source>Limit the time of a whole game</source>
        <translation>Omezit čas celé partie</translation>
    </message>
    <message>
        <source>Time for a whole game</source>
        <translation>Čas na celou partii</translation>
    </message>
    <message>
        <source>Stop on an error or a timeout</source>
        <translation>Zastavit při chybě nebo vypršení času</translation>
    </message>
    <message>
        <source>Brains in random order</source>
        <translation>AI v náhodném pořadí</translation>
    </message>
    <message>
        <source>End hopeless games as ties</source>
        <translation>Beznadějné partie ukončit jako remízu</translation>
    </message>
    <message>
        <source>Tournament folder</source>
        <translation>Adresář turnaje</translation>
    </message>
    <message>
        <source>Load the saved tournament</source>
        <translation>Nahraj uložený turnaj</translation>
    </message>
    <message>
        <source>Finish the unfinished tournament</source>
        <translation>Dohraj nedokončený turnaj</translation>
    </message>
    <message>
        <source>Replay a finished tournament</source>
        <translation>Přehraje kompletní dohraný turnaj</translation>
    </message>
    <message>
        <source>Run the brains at the lowest priority</source>
        <translation>Spouštět AI s nejnižší prioritou (on idle)</translation>
    </message>
    <message>
        <source>Time the tournament has been played</source>
        <translation>Doba trvání turnaje</translation>
    </message>
    <message>
        <source>Keep this window above the windows brains open</source>
        <translation>Aby nebyl vidět vyskakující dosová okna, zamáčkni tohle</translation>
    </message>
    <message>
        <source>Pause between moves</source>
        <translation>Délka pauzy mezi tahy</translation>
    </message>
    <message>
        <source>Games played of all the tournament&apos;s games</source>
        <translation>Odehrané partie ze všech partií turnaje</translation>
    </message>
    <message>
        <source>Most memory a brain of side 1 used</source>
        <translation>Největší paměť, kterou použila AI strany 1</translation>
    </message>
    <message>
        <source>Pause between games</source>
        <translation>Délka pauzy mezi partiemi</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Jméno souboru</translation>
    </message>
    <message>
        <source>Leave the monitor</source>
        <translation>Ukončit sledování turnaje</translation>
    </message>
    <message>
        <source>Refresh FTP</source>
        <translation>Obnovit FTP</translation>
    </message>
    <message>
        <source>Korvane - tournaments of gomoku brains</source>
        <translation>Korvane - organizátor turnaje AI v piškvorkách</translation>
    </message>
    <message>
        <source>AI</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>Starts</source>
        <translation>Začíná</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Pokračuj</translation>
    </message>
    <message>
        <source>Play game</source>
        <translation>Hrát partii</translation>
    </message>
    <message>
        <source>Alternate starts</source>
        <translation>Začínat střídavě</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>Partie</translation>
    </message>
    <message>
        <source>Pause on error</source>
        <translation>Pauza při chybě</translation>
    </message>
    <message>
        <source>Random order</source>
        <translation>Náhodné pořadí</translation>
    </message>
    <message>
        <source>Break on tie</source>
        <translation>Ukončit remízu</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Výsledky</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>connect</source>
        <translation>připojit</translation>
    </message>
    <message>
        <source>for experts!</source>
        <translation>pro znalce!</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Nahrát</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Přehrát</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restartovat</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nikdy</translation>
    </message>
    <message>
        <source>After every match</source>
        <translation>Po každém zápase</translation>
    </message>
    <message>
        <source>Draw marks</source>
        <translation>Značky kreslit</translation>
    </message>
    <message>
        <source>exactly</source>
        <translation>přesně</translation>
    </message>
    <message>
        <source>like a person</source>
        <translation>jako člověk</translation>
    </message>
    <message>
        <source>roughly</source>
        <translation>jako prase</translation>
    </message>
    <message>
        <source>Paint</source>
        <translation>Kreslit</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Change beginning</source>
        <translation>Změnit začínajícího</translation>
    </message>
    <message>
        <source>Priority Idle</source>
        <translation>Priorita Idle</translation>
    </message>
    <message>
        <source>Shut down PC</source>
        <translation>Vypnout PC</translation>
    </message>
    <message>
        <source>Beep</source>
        <translation>Pípat</translation>
    </message>
    <message>
        <source>Error pictures</source>
        <translation>Obrázky chyb</translation>
    </message>
    <message>
        <source>Upload records</source>
        <translation>Nahrávat záznamy</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Obnovit</translation>
    </message>
    <message>
        <source>Wait for click</source>
        <translation>Čekat na klik</translation>
    </message>
    <message>
        <source>Stay on top</source>
        <translation>Okno navrchu (OnTop)</translation>
    </message>
    <message>
        <source>Tournament</source>
        <translation>Turnaj</translation>
    </message>
    <message>
        <source>Move: %1</source>
        <translation>Tah: %1</translation>
    </message>
    <message>
        <source>Brain list</source>
        <translation>Seznam AI</translation>
    </message>
    <message>
        <source>Games per pair</source>
        <translation>Počet partií</translation>
    </message>
    <message>
        <source>Board size</source>
        <translation>Velikost desky</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>Pravidla</translation>
    </message>
    <message>
        <source>Show forbidden points</source>
        <translation>Ukázat zakázaná pole</translation>
    </message>
    <message>
        <source>Timeout [s]</source>
        <translation>Timeout [s]</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Tah</translation>
    </message>
    <message>
        <source>Tolerance</source>
        <translation>Tolerance</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Paměť</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>TCP connection</source>
        <translation>TCP spojení</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Parallel games</source>
        <translation>Souběžné partie</translation>
    </message>
    <message>
        <source>Replay folder</source>
        <translation>Adresář přehrávání</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Ladění</translation>
    </message>
    <message>
        <source>Html+FTP</source>
        <translation>Html+FTP</translation>
    </message>
    <message>
        <source>File(html)</source>
        <translation>Soubor (html)</translation>
    </message>
    <message>
        <source>FTP Server</source>
        <translation>FTP server</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Uživatel</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Heslo</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>Replay move delay [ms]</source>
        <translation>Prodleva tahu přehrávání [ms]</translation>
    </message>
    <message>
        <source>Favourite brains</source>
        <translation>Oblíbené AI</translation>
    </message>
    <message>
        <source>Win</source>
        <translation>Výhry</translation>
    </message>
    <message>
        <source>T-move</source>
        <translation>Č-tah</translation>
    </message>
    <message>
        <source>T-game</source>
        <translation>Č-partie</translation>
    </message>
    <message>
        <source>RAM</source>
        <translation>RAM</translation>
    </message>
    <message>
        <source>Player 1</source>
        <translation>Hráč 1</translation>
    </message>
    <message>
        <source>Player 2</source>
        <translation>Hráč 2</translation>
    </message>
    <message>
        <source>Openings</source>
        <translation>Zahájení</translation>
    </message>
    <message>
        <source>   RAM </source>
        <translation>   RAM </translation>
    </message>
    <message>
        <source>   Virt  </source>
        <translation>   Virt  </translation>
    </message>
    <message>
        <source>Brain</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Body</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Skóre</translation>
    </message>
    <message>
        <source>Moves</source>
        <translation>Tahy</translation>
    </message>
</context>
</TS>
