#!/usr/bin/env bash
# What a copy keeps of its source's record, read back by exiftool (-a -G1), an independent
# writer and reader: sources with every field set (written by exiftool), one whose only date is
# in XMP, one with GPS only in XMP, one with a thumbnail, one with maker notes and one with
# damage only in its maker note, IFD 1 and GPS directory (laid out by fuzz/make_seeds.py, as
# exiftool writes no maker notes of its own), a big-endian one with the fields libtiff's table
# gets wrong, one with serial numbers, places, a drone's record and face regions in XMP, and
# ImageMagick's PNG of it (its XMP in a raw profile chunk), each resized into a JPEG, a PNG and
# a TIFF copy by velmora_bench. Prints one Markdown table per source; ExifTool:Validate is
# exiftool -validate's count of warnings.
#   bench/metadata_table.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
bench=$build/bench/velmora_bench
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

convert -size 1200x800 -seed 3 plasma:fractal -strip base.jpg
convert base.jpg -strip base.png
convert base.jpg -strip -compress lzw base.tif
convert -size 160x120 xc:red thumb.jpg
record=(-Make=TestMake "-Model=Test Model" "-LensModel=Lens 50mm" -ExposureTime=1/250
  -FNumber=2.8 -ISO=200 "-DateTimeOriginal=2021:06:15 10:20:30" "-CreateDate=2021:06:15 10:20:31"
  -OffsetTimeOriginal=+02:00 -SubSecTimeOriginal=123 "-Artist=Ann Author" "-Copyright=(c) Ann"
  "-ImageDescription=A caption" -EXIF:Rating=4 -SerialNumber=SN-4711 -Orientation#=6
  -XResolution=300 -YResolution=300 -ResolutionUnit=inches -ExifImageWidth=1200
  -ExifImageHeight=800 -GPSLatitude=48.8566 -GPSLatitudeRef=N -GPSLongitude=2.3522
  -GPSLongitudeRef=E "-XMP-dc:Creator=Ann Author" -XMP-dc:Title=Title "-XMP-dc:Description=XMP caption"
  -XMP-dc:Subject=kw1 -XMP-dc:Subject=kw2 -XMP-xmp:Rating=4 -XMP-photoshop:City=Paris
  "-XMP-exif:DateTimeOriginal=2021:06:15 10:20:30" -XMP-exif:GPSLatitude=48.8566
  -XMP-exif:GPSLongitude=2.3522 -XMP-tiff:Orientation#=6 -XMP-exif:ExifImageWidth=1200
  -IPTC:Keywords=kw1 -IPTC:Keywords=kw2 "-IPTC:Caption-Abstract=IPTC caption" -IPTC:By-line=Ann
  -IPTC:City=Paris "-IPTC:CopyrightNotice=(c) Ann")
for ext in jpg png tif; do
  exiftool -q -q "${record[@]}" -o "full.$ext" "base.$ext"
done
exiftool -q -q "-XMP-exif:DateTimeOriginal=2019:01:02 03:04:05" -o xmp_date.jpg base.jpg
exiftool -q -q -XMP-exif:GPSLatitude=48.8566 -XMP-exif:GPSLongitude=2.3522 \
  -XMP-photoshop:City=Paris -o xmp_gps.jpg base.jpg
exiftool -q -q -Make=TestMake "-ThumbnailImage<=thumb.jpg" -o thumbnail.jpg base.jpg
# A big-endian camera's fields libtiff's own table gets wrong, and the rating and XP fields.
exiftool -q -q -ExifByteOrder=Big-endian -Make=TestMake "-DateTimeOriginal=2021:06:15 10:20:30" \
  -GainControl#=1 "-UserComment=Unicode ü comment" -EXIF:Rating=4 -RatingPercent=80 \
  -XPTitle=XP-Title -XPKeywords="kw1;kw2" -o bigendian.jpg base.jpg
python3 - "$top/fuzz" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_seeds
jpeg = open("base.jpg", "rb").read()
exif = make_seeds.record_exif(b"II")
open("makernote.jpg", "wb").write(make_seeds.with_jpeg_markers(jpeg, [(1, b"Exif\0\0" + exif)]))
# Damage only where a copy does not look: a maker note claiming 9472 entries, a 0-byte
# thumbnail in IFD 1, a GPS directory past the end.
damaged = make_seeds.damaged_dropped_exifs()
open("damaged.jpg", "wb").write(make_seeds.with_jpeg_markers(jpeg, [(1, b"Exif\0\0" + damaged)]))
# Serial numbers, a maker note, places and a drone's flight record in XMP, face regions.
xmp = make_seeds.XMP.replace('xmlns:xmp=', 'xmlns:aux="http://ns.adobe.com/exif/1.0/aux/" '
    'xmlns:exifEX="http://cipa.jp/exif/1.0/" xmlns:dwc="http://rs.tdwg.org/dwc/terms/" '
    'xmlns:drone-dji="http://www.dji.com/drone-dji/1.0/" '
    'xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" '
    'xmlns:mwg-rs="http://www.metadataworkinggroup.com/schemas/regions/" '
    'xmlns:stArea="http://ns.adobe.com/xmp/sType/Area#" xmlns:xmp=').format(
    '<aux:SerialNumber>SN-4711</aux:SerialNumber><aux:LensSerialNumber>LSN-42</aux:LensSerialNumber>'
    '<exifEX:BodySerialNumber>SN-4711</exifEX:BodySerialNumber><exif:MakerNote>MN</exif:MakerNote>'
    '<dwc:decimalLatitude>48.8566</dwc:decimalLatitude><dwc:decimalLongitude>2.3522</dwc:decimalLongitude>'
    '<dwc:locality>Paris</dwc:locality><photoshop:City>Paris</photoshop:City>'
    '<drone-dji:AbsoluteAltitude>+235.1</drone-dji:AbsoluteAltitude><drone-dji:DroneID>D-77</drone-dji:DroneID>'
    '<dc:creator><rdf:Seq><rdf:li>Ann Author</rdf:li></rdf:Seq></dc:creator>'
    '<mwg-rs:Regions rdf:parseType="Resource"><mwg-rs:RegionList><rdf:Bag><rdf:li '
    'rdf:parseType="Resource"><mwg-rs:Name>Bob</mwg-rs:Name><mwg-rs:Area stArea:x="0.3" '
    'stArea:y="0.4" stArea:w="0.1" stArea:h="0.1"/></rdf:li></rdf:Bag></mwg-rs:RegionList>'
    '</mwg-rs:Regions>').encode()
open("xmp_private.jpg", "wb").write(make_seeds.with_jpeg_markers(
    jpeg, [(1, b"http://ns.adobe.com/xap/1.0/\0" + xmp)]))
PY
# ImageMagick's PNG: the XMP as a "Raw profile type xmp" text chunk.
convert xmp_private.jpg raw_profile.png

sources=(full.jpg full.png full.tif xmp_date.jpg xmp_gps.jpg thumbnail.jpg makernote.jpg
  damaged.jpg bigendian.jpg xmp_private.jpg raw_profile.png)
for source in "${sources[@]}"; do
  stem=${source%.*}_${source##*.}
  for ext in jpg png tif; do cp "$source" "$stem.$ext"; done
  "$bench" 800 800 1 "$stem.jpg" "$stem.png" "$stem.tif"
done

fields=(IFD0:Make IFD0:Model ExifIFD:LensModel ExifIFD:ExposureTime ExifIFD:FNumber ExifIFD:ISO
  ExifIFD:DateTimeOriginal ExifIFD:CreateDate ExifIFD:OffsetTimeOriginal
  ExifIFD:SubSecTimeOriginal IFD0:Artist IFD0:Copyright IFD0:ImageDescription IFD0:Rating
  XMP-dc:Creator XMP-dc:Title XMP-dc:Description XMP-dc:Subject XMP-xmp:Rating
  XMP-exif:DateTimeOriginal XMP-photoshop:City IPTC:Keywords IPTC:Caption-Abstract IPTC:By-line
  IPTC:City GPS:GPSLatitude GPS:GPSLongitude XMP-exif:GPSLatitude XMP-exif:GPSLongitude
  IFD1:ThumbnailImage ExifIFD:MakerNoteUnknown ExifIFD:SerialNumber IFD0:Orientation XMP-tiff:Orientation ExifIFD:ExifImageWidth
  ExifIFD:ExifImageHeight XMP-exif:ExifImageWidth IFD0:XResolution IFD0:ResolutionUnit
  ExifIFD:GainControl ExifIFD:UserComment IFD0:XPTitle IFD0:XPKeywords XMP-microsoft:RatingPercent
  IFD0:YCbCrPositioning ExifIFD:ComponentsConfiguration XMP-aux:SerialNumber
  XMP-aux:LensSerialNumber XMP-exifEX:SerialNumber XMP-exif:MakerNote XMP-dwc:DecimalLatitude
  XMP-dwc:DecimalLongitude XMP-dwc:Locality XMP-drone-dji:AbsoluteAltitude XMP-drone-dji:DroneID
  XMP-mwg-rs:RegionName ExifTool:Validate)
for source in "${sources[@]}"; do
  stem=${source%.*}_${source##*.}
  # Maker notes exiftool does not recognise are listed only when asked for.
  exiftool -j -a -G1 -n -all -MakerNotes -validate "$source" "${stem}_resized.jpg" "${stem}_resized.png" \
    "${stem}_resized.tif" > "$stem.json"
  python3 - "$source" "$stem.json" "${fields[@]}" <<'PY'
import json, sys
source, path, fields = sys.argv[1], sys.argv[2], sys.argv[3:]
files = json.load(open(path))
def cell(f, k):
    value = str(f.get(k, "—")).replace("|", "/")
    if value.startswith("(Binary data"):
        value = "binary, " + value.split()[2] + " bytes"
    return value[:28]
print(f"\n### {source}\n")
print("| field | source | JPEG copy | PNG copy | TIFF copy |")
print("|---|---|---|---|---|")
for k in fields:
    if all(k not in f for f in files):
        continue
    print(f"| {k} | " + " | ".join(cell(f, k) for f in files) + " |")
PY
done
