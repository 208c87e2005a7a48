#!/usr/bin/env bash
# Regenerates the seed corpora in fuzz/corpus/ from a small demo panel on 127.0.0.1 (every answer
# the client reads from it, with the content types it sends) and from hand-made records in the
# forms the application stores. Usage: fuzz/make_corpus.sh [path of orv-demo-panel]
set -euo pipefail
cd "$(dirname "$0")"
PANEL=${1:-../build/tools/demo_panel/orv-demo-panel}
OUT=corpus
WORK=$(mktemp -d)
PANEL_PID=
cleanup() {
    [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$PANEL" --port-file "$WORK/port" --seed 7 --channels 6 --movies 6 --series 3 --guide-days 1 >/dev/null &
PANEL_PID=$!
for _ in $(seq 100); do [ -e "$WORK/port" ] && break; sleep 0.1; done
BASE="http://127.0.0.1:$(cat "$WORK/port")"
API="$BASE/player_api.php?username=demo&password=demo"

fetch() { curl -sf "$1" -o "$2"; }
# For decode_body: "<Content-Type>\n<body>"
with_type() { { printf '%s\n' "$1"; cat "$2"; } > "$3"; }
# For targets whose first byte picks the decoder.
with_selector() { { printf "\\x$(printf %02x "$1")"; cat "$2"; } > "$3"; }

rm -rf "$OUT"
mkdir -p "$OUT"/{login,catalogue,series_info,short_epg,vod_info_subtitles,config_document,decode_body,stored_records,srt,vtt,xmltv_guide,m3u_playlist}

fetch "$API" "$OUT/login/active.json"
printf '{"user_info":{"auth":0}}' > "$OUT/login/refused.json"
printf '{"user_info":"Active","server_info":{"url":"127.0.0.1"}}' > "$OUT/login/wrong_shape.json"

n=0
for action in get_live_categories get_live_streams get_vod_categories get_vod_streams get_series_categories get_series; do
    fetch "$API&action=$action" "$WORK/$action.json"
    case $action in
    *categories) selector=0 ;; get_live_streams) selector=1 ;; get_vod_streams) selector=2 ;; *) selector=3 ;;
    esac
    with_selector "$selector" "$WORK/$action.json" "$OUT/catalogue/$action.json"
done

ids() { python3 -c 'import json,sys; print(" ".join(str(x[sys.argv[2]]) for x in json.load(open(sys.argv[1]))[:int(sys.argv[3])]))' "$@"; }
for id in $(ids "$WORK/get_series.json" series_id 3); do
    fetch "$API&action=get_series_info&series_id=$id" "$OUT/series_info/series_$id.json"
done
for id in $(ids "$WORK/get_live_streams.json" stream_id 3); do
    fetch "$API&action=get_short_epg&stream_id=$id&limit=4" "$OUT/short_epg/channel_$id.json"
done
for id in $(ids "$WORK/get_vod_streams.json" stream_id 3); do
    fetch "$API&action=get_vod_info&vod_id=$id" "$OUT/vod_info_subtitles/movie_$id.json"
done
# Subtitle files that the info answers point at.
python3 - "$OUT/vod_info_subtitles" "$OUT/series_info" > "$WORK/subtitles" <<'PY'
import json, os, sys
urls = set()
def walk(v):
    if isinstance(v, dict):
        if "url" in v and isinstance(v["url"], str) and "/subtitles/" in v["url"]:
            urls.add(v["url"])
        for x in v.values(): walk(x)
    elif isinstance(v, list):
        for x in v: walk(x)
for folder in sys.argv[1:]:
    for name in os.listdir(folder):
        walk(json.load(open(os.path.join(folder, name))))
print("\n".join(sorted(urls)))
PY
while read -r url; do
    [ -n "$url" ] || continue
    case $url in
    *.srt) dir=srt ;; *.vtt) dir=vtt ;; *) continue ;;
    esac
    name=$(echo "$url" | sed 's|.*/subtitles/||; s|/|_|g')
    [ "$(ls "$OUT/$dir" | wc -l)" -lt 3 ] && fetch "$url" "$OUT/$dir/$name"
done < "$WORK/subtitles"

# Hand-made files in the shapes the parsers meet: header, notes, styles, settings, markup, CRLF.
printf 'WEBVTT - title\n\nNOTE a note\n\nSTYLE\n::cue { color: red }\n\nid1\n00:00:01.000 --> 00:00:02.000\nOne <b>bold</b>\n\n00:03.000 --> 00:04.000 align:start\nTwo\nlines\n' > "$OUT/vtt/styled.vtt"
printf '\xef\xbb\xbfWEBVTT\r\n\r\n00:00:01.500 --> 00:00:02.250\r\nCaf\xc3\xa9\r\n\r\n01:02:03.004 --> 01:02:05.000 line:0\r\n<i>Fin</i>\r\n' > "$OUT/vtt/bom_crlf.vtt"
printf '1\n00:00:01,000 --> 00:00:02,000\nGood\n\n2\nno timing here\nBad\n\n3\n00:00:05,000 --> 00:00:04,000\nBackwards\n\n4\r\n00:00:10.5 --> 00:00:11,000\r\n<font color="red">Also</font> good' > "$OUT/srt/mixed.srt"
# Files in the forms real tools write: Windows-1252 with CR line ends, coordinates and override tags;
# UTF-16 with byte-order marks (LE SubRip, BE WebVTT with regions, ruby, voices and timestamps).
printf '00:00:01,000 --> 00:00:02,000 X1:40 X2:600\r{\\an8}Caf\xe9 &amp; \x93q\x94\r \r00:00:03,000 --> 00:00:04,000\r&#xE9;&nbsp;<i>x</i>\r' > "$OUT/srt/awkward_cp1252_cr.srt"
python3 -c "open('$OUT/srt/utf16le_bom.srt','wb').write(b'\xff\xfe'+'1\r\n00:00:01,000 --> 00:00:02,000\r\n\u00c4rger\r\n'.encode('utf-16-le'))"
python3 -c "open('$OUT/vtt/utf16be_ruby.vtt','wb').write(b'\xfe\xff'+'WEBVTT\n\nNOTE x\n\nREGION\nid:r\n\nid\n00:01.000 --> 00:02.000 line:0\n<ruby>\u6f22<rt>kan</rt></ruby> <v Bob>hi</v>\n00:03.000 --> 00:04.000\n<c.a>&lt;3</c><00:03.500>\n'.encode('utf-16-be'))"
CONFIG="$BASE/v1/projects/demo/databases/(default)/documents/player_orv_config/android?key=demo"
fetch "$CONFIG" "$OUT/config_document/demo.json"
printf '{"name":"projects/p/documents/x"}' > "$OUT/config_document/no_fields.json"

with_type 'application/json' "$WORK/get_live_categories.json" "$OUT/decode_body/json.txt"
with_type 'application/json; charset="UTF-8"' "$OUT/login/active.json" "$OUT/decode_body/json_utf8.txt"
printf 'text/html\n{"name":"Caf\xe9"}' > "$OUT/decode_body/latin1.txt"
printf 'application/json; charset=windows-1251\n{"name":"\xcf\xf0\xe8"}' > "$OUT/decode_body/cp1251.txt"
printf 'text/plain; charset=us-ascii\n["a"]' > "$OUT/decode_body/ascii.txt"
printf 'application/json; charset=utf-16le\n[\x001\x00]\x00' > "$OUT/decode_body/utf16.txt"

# The stored forms: saved server, history entry, favourite, configuration cache.
printf '\x00{"name":"Home","url":"http://panel.example:8080","username":"u","password":"enc:v1:AAAA","streamBaseUrl":null,"lastUsed":"2025-03-01T10:20:30.000"}' > "$OUT/stored_records/server.txt"
printf '\x01{"name":"Film","streamUrl":"0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0","imageUrl":"","isLive":false,"watchedAt":"2025-03-01T10:20:30.000","positionMs":65000}' > "$OUT/stored_records/history.txt"
printf '\x02{"id":12,"name":"News","imageUrl":"http://panel.example/i.png","type":0,"extension":"ts","addedAt":"2025-03-01T10:20:30.000"}' > "$OUT/stored_records/favourite.txt"
printf '\x03{"portals":[{"name":"Main","address":"http://panel.example","enabled":true,"features":{"liveTV":true,"vodMovies":true,"series":false,"catchup":true,"radio":false}}],"defaultStreamType":"hls","showExpiration":true,"showSettingsButton":false,"apkDownloadUrl":"","webAppUrl":"","windowsDownloadUrl":"","theme":{"primaryColor":"#FF6200EE","accentColor":"#FF03DAC6","backgroundColor":"#FF121212","backgroundImageUrl":"","containerOpacity":0.8,"themeMode":"dark"},"appVersions":{"android":{"latestVersion":"1.2.0","forceUpdate":false,"updateMessage":"x"}}}' > "$OUT/stored_records/config_cache.txt"
# The full guide: the first byte places the cut between the two pieces fed to the reader.
fetch "$BASE/xmltv.php?username=demo&password=demo" "$WORK/guide.xml"
# Its first 16 kB only (a guide cut short): small seeds keep the runs fast.
head -c 16384 "$WORK/guide.xml" > "$WORK/guide_start.xml"
with_selector 7 "$WORK/guide_start.xml" "$OUT/xmltv_guide/demo_start.xml"
python3 - "$OUT/xmltv_guide" <<'PY'
import gzip, sys
out = sys.argv[1]
docs = {
    'plain.xml': b'\x07<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n<tv><channel id="One.uk"><display-name>BBC One</display-name></channel>\n<programme start="20261215180000 +0100" stop="20261215190000 +0100" channel="one.UK"><title>News &amp; Weather</title><desc><![CDATA[Caf\xc3\xa9 <b>]]></desc></programme>\n<programme start="202612151900" channel="one.uk"><title>No stop</title></programme>\n<programme start="20261215200000" stop="" channel="one.uk"><title>Empty stop</title></programme></tv>\n',
    'latin1.xml': b'\x10<?xml version="1.0" encoding="ISO-8859-1"?><tv><programme start="20261215180000" stop="20261215190000" channel="a"><title>Caf\xe9</title></programme></tv>',
    'broken_utf8.xml': b'\x21<tv><programme start="20261215180000 -0030" stop="20261215180100 -0030" channel=" A "><title>\xff\xc3 \xe2\x82</title></programme></tv>',
    'entities.xml': b'\x03<?xml version="1.0"?><!DOCTYPE tv [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;">]><tv><programme start="20261215180000" stop="20261215190000" channel="a"><title>&b;</title></programme></tv>',
    'not_tv.xml': b'\x05<html><body>Not a guide</body></html>',
}
for name, body in docs.items():
    open(f'{out}/{name}', 'wb').write(body)
open(f'{out}/plain.xml.gz', 'wb').write(b'\x30' + gzip.compress(docs['plain.xml'][1:], mtime=0))
PY

# Playlists: the first byte cuts the input in two and says whether it is served (odd) or a file.
P="$OUT/m3u_playlist"
printf '\x00#EXTM3U url-tvg="http://epg.example/a.xml,https://epg.example/b.xml.gz" tvg-shift=1 catchup="shift" catchup-days=3\n#EXTINF:-1 tvg-id="one.tv" tvg-name="One" tvg-logo="http://l/1.png" group-title="News;Sport" tvg-chno=1,One\nhttp://panel.example/live/u/p/1.ts\n#EXTINF:-1 catchup="xc",Two\nhttp://panel.example/live/u/p/2.m3u8\n' > "$P/header_and_catchup.m3u"
printf '\x07\xef\xbb\xbf#EXTM3U\r\n#EXTINF:0 catchup-source="?s=${(b)yyyyMMddHHmmss}&d={duration:60}",Caf\xe9 \x80\r#EXTGRP:Grp\r\n#EXTVLCOPT:http-user-agent=VLC\n#KODIPROP:inputstream.adaptive.license_type=widevine\nstreams/rel.m3u8|User-Agent=Moz%%2F5&Referer="http://r"\r\n//cdn.example/x.ts\n../up/index.m3u8\n' > "$P/crlf_cp1252_relative.m3u"
printf '\x03#EXTINF:-1 tvg-name='"'"'single, quoted'"'"' bare=value,Name, with "quotes" = x\n#EXTINF:-1,Orphan\nhttp://h/series/u/p/3.mkv\nfile:///etc/passwd\njavascript:alert(1)\nrtp://@239.0.0.1:5000\n#EXTINF:-1 catchup="fs",F\nhttp://f/ch/mpegts?x=1\n' > "$P/awkward_attributes.m3u"
printf '\x01<html><body>Not a playlist</body></html>\n' > "$P/html.m3u"

du -sh "$OUT"
