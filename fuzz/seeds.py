#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/: the files of data/
and the cases the readers' tests use. Seeds are named seed-*; anything else in a corpus folder
(inputs kept from findings) is left alone. Run again after data/ or the tests change."""

import os
import random
import sqlite3
import tempfile
from pathlib import Path

root = Path(__file__).resolve().parent.parent
corpus = root / "fuzz" / "corpus"


def write(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / f"seed-{name}").write_bytes(data)


def from_data(target, *files):
    for file in files:
        path = root / "data" / file
        write(target, "data-" + path.name, path.read_bytes())


# ---- parameter and offer sheets ------------------------------------------------------------------
from_data("sheet", "Sheets/Parameters.csv", "Sheets/Offers.csv")
sheets = {
    "line-ends": "h\r\nk,1\r\n",
    "quoted-comma": 'h\nk,"a, b"',
    "quoted-line-break": 'h\nk,"x\ny"',
    "doubled-quote": 'h\nk,say ""hi""',
    "doubled-quotes-in-quoted": 'h\nk,"a ""b"" c"',
    "full-width": "h\nk,甲。乙（丙）、丁：戊！",
    "trimmed": "  \n h\nk,1 \n ",
    "stretch-twice": 'h\nk,"a,b"\nl,"a,b"',
    "numbers": "key,a,b\nspeed,,2.5\nonly\n\nspeed,9,9\n jump , -1e2 , +3 \n",
    "header-only": "key,value",
    "empty": "",
    "not-numbers": "key,v\nok,1\nbad,fast\nlater,2\nx,1.5.2\ny,0x10\nz,--1",
    "special-numbers": "key,v\na,Infinity\nb,-∞\nc,NaN\nd,1e39\ne,-0",
    "texts": 'id,title,body\noffer,"Big, bold",\nplain,Hi there,x',
    "downloaded": "key,a,b\nspeed,,2.5\n",
    "unclosed-quote": 'key,v\na,"open\nb,2',
}
for name, text in sheets.items():
    write("sheet", name, text)

# ---- localisation sheets -------------------------------------------------------------------------
from_data("localization", "Localization/Localization.csv")
write("localization", "table",
      "Key,English,German,French\n"
      "hello,Hello,Hallo,Bonjour\n"
      'kills,"{0} kills, {1} left","{0} Treffer, noch {1}",\n'
      "only_english,Only English,,\n"
      "braces,Use {curly} braces,,\n"
      "timer,{0:00}:{1:00},,\n")
localization = {
    "plain": "Key,English\nhi,Hello\n",
    "no-final-break": "a,b\nc,d",
    "cr-and-crlf": "a,b\r\nc,d\re,f\r\n",
    "quoted": 'k,"Hi, ""you""\r\nnext line",x\n',
    "empty-cells": ",a,,\n",
    "blanks": " a , b \n",
    "empty-line": "a\n\nb\n",
    "bom": "\ufeffKey,English\r\nhello,Downloaded hello\r\n",
    "empty-quoted": '"",x\n',
    "unclosed": 'a,b\nc,"d,e\n',
    "second-sheet": "Key,German,English\nhello,Hallo,Hi there\nnew, Neu ,New\n",
    "keys-only": "Key\nx\n",
    "markers": "Key,English\ncomma,a[_comma_] b\n",
    "formats": "Key,English\nn,{0:N2} {1,5} {2:0.0}\nbad,{0\nneg,{-1}\nbig,{99999999999}\nesc,{{0}} }}\n",
}
for name, text in localization.items():
    write("localization", name, text)

# ---- input action assets -------------------------------------------------------------------------
from_data("input_asset", "input/GameControls.json")
write("input_asset", "sample", """{
  "name": "Sample",
  "maps": [
    { "name": "Ship", "id": "map-1",
      "actions": [
        { "name": "Steer", "type": "Value", "id": "a-1", "expectedControlType": "Vector2",
          "processors": "", "interactions": "" },
        { "name": "Fire", "type": "Button", "id": "a-2", "expectedControlType": "Button" },
        { "name": "Peek", "type": "PassThrough", "initialStateCheck": true }
      ],
      "bindings": [
        { "name": "", "id": "b-1", "path": "<Gamepad>/leftStick", "interactions": "", "processors": "",
          "groups": ";Pad", "action": "Steer", "isComposite": false, "isPartOfComposite": false },
        { "name": "Arrows", "id": "b-2", "path": "2DVector", "action": "Steer", "isComposite": true },
        { "name": "up", "path": "<Keyboard>/upArrow", "groups": "KM", "action": "Steer", "isPartOfComposite": true },
        { "name": "down", "path": "<Keyboard>/downArrow", "groups": "KM", "action": "Steer",
          "isPartOfComposite": true },
        { "path": "<Keyboard>/f", "groups": "KM", "action": "Fire", "interactions": "Tap(duration=0.3)" },
        { "path": "<Mouse>/position", "groups": "KM;Touch", "action": "Peek" },
        { "name": "right", "path": "<Keyboard>/rightArrow", "action": "Steer", "isPartOfComposite": false }
      ] },
    { "name": "Menu", "actions": [ { "name": "Back", "type": "Button" } ],
      "bindings": [ { "path": "<Keyboard>/escape", "action": "Back" } ] }
  ],
  "controlSchemes": [
    { "name": "KM", "bindingGroup": "KM",
      "devices": [ { "devicePath": "<Keyboard>", "isOptional": false, "isOR": false },
                   { "devicePath": "<Mouse>", "isOptional": false, "isOR": false } ] },
    { "name": "Pad", "bindingGroup": "Pad",
      "deviceRequirements": [ { "devicePath": "<Gamepad>" },
                              { "devicePath": "<Touchscreen>", "isOR": true },
                              { "devicePath": "<Pen>", "isOptional": true } ] }
  ]
}""")
inputs = [
    '{ "maps": [ ',
    "[1, 2]",
    '{ "name": "Broken" }',
    '{ "maps": {} }',
    '{ "maps": [ { "actions": [] } ] }',
    '{ "maps": [ { "name": 5 } ] }',
    '{ "maps": [ { "name": "P" }, { "name": "P" } ] }',
    '{ "maps": [ { "name": "P", "actions": [ { "type": "Button" } ] } ] }',
    '{ "maps": [ { "name": "P", "actions": [ { "name": "Go", "type": "Toggle" } ] } ] }',
    '{ "maps": [ { "name": "P", "actions": [ { "name": "Go" }, { "name": "go" } ] } ] }',
    '{ "maps": [ { "name": "P", "actions": [ { "name": "Go", "initialStateCheck": "yes" } ] } ] }',
    '{ "maps": [ { "name": "P", "actions": [ { "name": "Go" } ], "bindings": [ { "name": "up", '
    '"path": "<Keyboard>/w", "action": "Go", "isPartOfComposite": true } ] } ] }',
    '{ "maps": [ { "name": "P", "bindings": 3 } ] }',
    '{ "maps": [], "controlSchemes": [ { "bindingGroup": "KM" } ] }',
    '{ "maps": [], "controlSchemes": [ { "name": "KM", "devices": [ {} ] } ] }',
    '{ "maps": [ { "name": "P", "actions": [ { "name": "Go", "type": "Button" } ], "bindings": [ '
    '{ "path": "<Keyboard>/g", "action": "Went" }, { "path": "1DAxis", "action": "Gone", "isComposite": true }, '
    '{ "name": "positive", "path": "<Keyboard>/h", "action": "Gone", "isPartOfComposite": true }, '
    '{ "path": "<Keyboard>/k", "action": "Go" } ] } ] }',
    '{ "maps": [ { "name": "P", "actions": [ { "name": "Hold", "type": "Button", '
    '"interactions": "Hold(duration=0.5,pressPoint=0.2),MultiTap(tapCount=3)", '
    '"processors": "ScaleVector2(x=2,y=-1),NormalizeVector2,Invert,Clamp(min=0,max=1)" } ], '
    '"bindings": [ { "path": "<Gamepad>/buttonSouth", "action": "Hold", "processors": "AxisDeadzone(min=0.1)" }, '
    '{ "path": "<Touchscreen>/primaryTouch/position", "action": "Hold" }, '
    '{ "path": "*/{Submit}", "action": "Hold" }, { "path": "<Keyboard>/#(a)", "action": "Hold" } ] } ] }',
]
for index, text in enumerate(inputs):
    write("input_asset", f"case-{index:02}", text)

# ---- item databases ------------------------------------------------------------------------------
items = {
    "weapons": """{"name": "Weapons", "items": [
  {"kind": "weapon", "id": "grabHand", "defaultAvailable": true, "canBuild": true},
  {"kind": "weapon", "id": "rifle", "akimbo": true},
  {"kind": "skin", "id": "default", "defaultAvailable": true, "skinIcon": "face"},
  {"kind": "prop", "id": "crate"},
  {"kind": "rocket", "id": "odd"},
  {"kind": "bot", "displayName": "no id"}
]}""",
    "documented": """{ "name": "Weapons",
  "items": [ { "kind": "weapon", "id": "grabHand", "displayName": "Grab hand", "icon": "grab",
               "template": "GrabHand", "defaultAvailable": true, "akimbo": false, "canBuild": true },
             { "kind": "skin", "id": "default", "template": "DefaultSkin", "skinIcon": "face",
               "defaultAvailable": true } ] }""",
    "first": '{"items": [{"kind": "item", "id": "a"}]}',
    "second": '{"items": [{"kind": "item", "id": "b"}, {"kind": "item", "id": "a"}, {"kind": "item", "id": "c"}]}',
    "unlocks": '{"items": [{"kind": "weapon", "id": "rifle"}, {"kind": "weapon", "id": "laser"}]}',
    "odd-entries": '{"items": [1, null, [], {"kind": 3}, {"kind": "prop", "id": 7}, '
                   '{"kind": "skin", "id": "s", "template": "Nowhere"}], "name": null}',
    "not-a-database": '["items"]',
    "broken": '{"items": [',
}
for name, text in items.items():
    write("item_database", name, text)
for path in sorted((root / "data").glob("items/*.json")):
    write("item_database", "data-" + path.name, path.read_bytes())

# ---- configuration -------------------------------------------------------------------------------
from_data("config", "config.json")
configs = {
    "defaults": """{
  "sheets": {
    "urlTemplate": "https://sheets.example/spreadsheets/d/{0}/export?format=csv&gid={1}",
    "documents": {
      "parameters": { "document": "params-doc",
                      "sheets": [ { "name": "Parameters", "id": 11 }, { "name": "Offers", "id": 12 } ] },
      "localization": { "document": "loc-doc", "sheets": [ { "name": "Localization", "id": 21 } ] }
    }
  },
  "ads": { "interstitialUnitId": "0123456789abcdef", "rewardedUnitId": "fedcba9876543210" },
  "storePageUrl": "https://store.example/korvane"
}""",
    "override": """{
    "ads": { "rewardedUnitId": "00000000ffffffff" },
    "sheets": { "documents": {
        "localization": { "sheets": [ { "name": "Texts", "id": "9007199254740993" },
                                      { "name": "Menus", "id": 0 } ] },
        "events": { "document": "ev", "sheets": [] } } }
}""",
    "malformed-1": "{",
    "malformed-2": "[1, 2]",
    "malformed-3": "null",
    "malformed-4": '"text"',
    "malformed-5": '{"ads": }',
    "wrong-kinds": """{ "storePageUrl": 5, "ads": { "interstitialUnitId": null },
  "sheets": { "urlTemplate": [], "documents": { "parameters": 3 } }, "colour": "red" }""",
    "bad-ad-id": '{ "ads": { "rewardedUnitId": "0123456789ABCDEF", "interstitialUnitId": "0123456789abcdeg" } }',
    "no-ads": '{ "ads": { "rewardedUnitId": "", "interstitialUnitId": "" } }',
    "sheets": """{ "sheets": { "documents": { "localization": { "sheets": [
    { "name": "Good", "id": 1 },
    { "name": "../Escape", "id": 2 }, { "name": "a/b", "id": 3 }, { "name": "", "id": 4 },
    { "name": "Negative", "id": -1 }, { "name": "Fraction", "id": 1.5 }, { "name": "Text", "id": "12a" },
    { "name": "Huge", "id": 18446744073709551615 }, { "name": "NoId" }, 7,
    { "name": "Again", "id": 1 }, { "name": "Good", "id": 5 },
    { "name": "Second", "id": "6" } ] } } } }""",
    "url-1": '{ "sheets": { "urlTemplate": "https://h/{0}/{1}/{0}" } }',
    "url-2": '{ "sheets": { "urlTemplate": "http://h/d/{0}" } }',
    "url-3": '{ "sheets": { "urlTemplate": "file:///tmp/{0}/{1}.csv" } }',
    "store-page": '{ "storePageUrl": "file:///usr/bin/xterm" }',
}
for name, text in configs.items():
    write("config", name, text)

# ---- settings store files ------------------------------------------------------------------------
TABLE = ("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
         "CHECK(kind IN ('int','float','string')), value NOT NULL)")


def database(setup, page_size=None, wal=True):
    with tempfile.TemporaryDirectory() as folder:
        file = os.path.join(folder, "settings.db")
        db = sqlite3.connect(file)
        if page_size:
            db.execute(f"PRAGMA page_size={page_size}")
        if wal:
            db.execute("PRAGMA journal_mode=WAL")
        db.executescript(setup)
        db.commit()
        if wal:
            db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        db.close()
        return Path(file).read_bytes()


game_keys = (TABLE + ";"
             "INSERT INTO prefs VALUES('fp', 'int', 0), ('sp', 'int', 1), "
             "('fpDate', 'string', '06/01/2026 12:00:00'), ('transId', 'int', 0), "
             "('uit', 'string', 'rifle;laser;'), ('dataVersion', 'int', 7), ('locVersion', 'int', 3), "
             "('equipedSkin', 'string', 'default'), ('volume', 'float', 0.75);")
odd_values = (TABLE + ";"
              "INSERT INTO prefs VALUES('huge', 'int', 9223372036854775807), ('text', 'int', 'seven'), "
              "('whole', 'float', 3), ('blob', 'string', x'00ff'), ('real', 'string', 2.5), "
              "('', 'string', 'empty key'), ('neg', 'int', -2147483649);")
many = TABLE + ";" + "".join(
    f"INSERT INTO prefs VALUES('unlock.{i}', 'string', '{chr(97 + i % 26) * 40}');" for i in range(400))

write("settings_store", "empty", b"")
rng = random.Random(1234)
write("settings_store", "random-bytes", bytes(rng.randrange(256) for _ in range(2000)))
write("settings_store", "game-keys", database(game_keys))
write("settings_store", "game-keys-small-pages", database(game_keys, page_size=512))
write("settings_store", "odd-values", database(odd_values, page_size=512))
write("settings_store", "rollback-journal", database(game_keys, page_size=512, wal=False))
many_bytes = database(many, page_size=512)
write("settings_store", "many-keys", many_bytes)
write("settings_store", "truncated-half", many_bytes[: len(many_bytes) // 2])
write("settings_store", "truncated-mid-page", many_bytes[: len(many_bytes) - 512 - 200])
garbled = bytearray(many_bytes)
rng = random.Random(99)
for i in range(len(garbled) - 2 * 512, len(garbled) - 512):
    garbled[i] = rng.randrange(256)
write("settings_store", "garbled-page", bytes(garbled))
write("settings_store", "other-shape",
      database("CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('unlock.1', 'rifle');",
               page_size=512))
write("settings_store", "something-else", database("CREATE TABLE scores(name, points);", page_size=512))
write("settings_store", "empty-database", database("", page_size=512))
