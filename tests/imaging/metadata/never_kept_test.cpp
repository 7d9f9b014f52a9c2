// The table of what a copy never keeps (metadata/never_kept.h), applied: an XMP packet with a
// place, serial numbers, a maker note and a thumbnail under every name cameras, drones and
// archives give them, and face regions, loses each of them and keeps the names of places and
// the rest; and no EXIF field the table names is on the list of kept EXIF fields.
#include "platform/gdiplus/metadata/never_kept.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdiplus/exif/exif_kept.h"
#include "platform/gdiplus/metadata/xmp_for_copy.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts both arguments into one rdf:Description: `namespaces` lands inside its start tag, so it
// must be a run of xmlns attributes, and `body` becomes its child elements. Nothing is escaped, so
// both have to be well-formed XML already, and a prefix used in `body` must be declared in
// `namespaces`.
std::string Packet(const std::string& namespaces, const std::string& body) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" " +
         namespaces + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>";
}

TEST(NeverKept, XmpLosesEveryPlaceSerialMakerNoteAndThumbnailUnderAnyName) {
  // The adjacent literals join into one string, so each but the last ends in a space to keep the
  // attributes apart; Packet closes the tag right after the last.
  const std::string namespaces =
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\" "
      "xmlns:aux=\"http://ns.adobe.com/exif/1.0/aux/\" "
      "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
      "xmlns:exifEX=\"http://cipa.jp/exif/1.0/\" "
      "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
      "xmlns:dwc=\"http://rs.tdwg.org/dwc/terms/\" "
      "xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
      "xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\" "
      "xmlns:mwg-rs=\"http://www.metadataworkinggroup.com/schemas/regions/\" "
      "xmlns:stArea=\"http://ns.adobe.com/xmp/sType/Area#\" "
      "xmlns:MP=\"http://ns.microsoft.com/photo/1.2/\" "
      "xmlns:MPRI=\"http://ns.microsoft.com/photo/1.2/t/RegionInfo#\" "
      "xmlns:MPReg=\"http://ns.microsoft.com/photo/1.2/t/Region#\"";
  // One row is one search in the copy's text, not always one XMP property: a structure with
  // several values to check takes several rows.
  struct Property {
    // Empty when an earlier row's XML already holds the value.
    const char* xml;
    // A value found twice could be lost in one place and still be matched in the other.
    const char* value;  // unique in the packet
    bool kept;
  };
  // Near values differ enough for a plain text search. The kept comment holds 45.76 and 4.83 and
  // the coordinates to be lost are 45.7601 and 4.8301, so the longer text can't match inside the
  // comment. Short numbers take a piece of markup with them, as in ">171<", so they don't match
  // part of a longer number. The two rows with empty XML look inside LocationCreated: its city
  // must stay while its longitude and altitude go, so the structure is filtered member by member
  // and not dropped whole.
  const Property properties[] = {
      {"<dc:creator><rdf:Seq><rdf:li>AnnAuthor</rdf:li></rdf:Seq></dc:creator>", "AnnAuthor", true},
      {"<aux:Lens>EF50mm</aux:Lens>", "EF50mm", true},
      {"<photoshop:City>Lyon</photoshop:City>", "Lyon", true},
      {"<dwc:country>France</dwc:country>", "France", true},
      {"<dwc:locality>Vieux</dwc:locality>", "Vieux", true},
      {"<exif:UserComment><rdf:Alt><rdf:li xml:lang=\"x-default\">Latitude: 45.76 Longitude: "
       "4.83</rdf:li></rdf:Alt></exif:UserComment>",
       "Latitude: 45.76", true},  // free text is not read for what it says
      {"<aux:SerialNumber>SN111</aux:SerialNumber>", "SN111", false},
      {"<aux:LensSerialNumber>SN222</aux:LensSerialNumber>", "SN222", false},
      {"<exifEX:BodySerialNumber>SN333</exifEX:BodySerialNumber>", "SN333", false},
      {"<exifEX:LensSerialNumber>SN444</exifEX:LensSerialNumber>", "SN444", false},
      {"<exif:ImageUniqueID>UID555</exif:ImageUniqueID>", "UID555", false},
      {"<exif:MakerNote>MN666</exif:MakerNote>", "MN666", false},
      {"<exif:GPSLatitude>45,46.1N</exif:GPSLatitude>", "45,46.1N", false},
      {"<dwc:decimalLatitude>45.7601</dwc:decimalLatitude>", "45.7601", false},
      {"<dwc:decimalLongitude>4.8301</dwc:decimalLongitude>", "4.8301", false},
      {"<dwc:verbatimCoordinates>45N 4E</dwc:verbatimCoordinates>", "45N 4E", false},
      {"<dwc:minimumElevationInMeters>170</dwc:minimumElevationInMeters>", "170<", false},
      {"<drone-dji:AbsoluteAltitude>+235.11</drone-dji:AbsoluteAltitude>", "+235.11", false},
      {"<drone-dji:RelativeAltitude>+48.20</drone-dji:RelativeAltitude>", "+48.20", false},
      {"<drone-dji:FlightYawDegree>+12.7</drone-dji:FlightYawDegree>", "+12.7", false},
      {"<drone-dji:DroneID>DRONE777</drone-dji:DroneID>", "DRONE777", false},
      {"<Iptc4xmpExt:LocationCreated><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
       "<Iptc4xmpExt:City>Croix</Iptc4xmpExt:City>"
       "<exif:GPSLongitude>4,49.8E</exif:GPSLongitude>"
       "<Iptc4xmpExt:GPSAltitude>171</Iptc4xmpExt:GPSAltitude>"
       "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated>",
       "4,49.8E", false},
      {"", "Croix", true},
      {"", ">171<", false},
      {"<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\">"
       "<xmpGImg:image>THUMB888</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>",
       "THUMB888", false},
      // Face regions, drawn on the picture as stored: they would miss the faces in a turned
      // copy, so they go whole.
      {"<mwg-rs:Regions rdf:parseType=\"Resource\"><mwg-rs:RegionList><rdf:Bag>"
       "<rdf:li rdf:parseType=\"Resource\"><mwg-rs:Name>FaceOne</mwg-rs:Name>"
       "<mwg-rs:Area stArea:x=\"0.25\" stArea:y=\"0.5\" stArea:w=\"0.1\" stArea:h=\"0.2\"/>"
       "</rdf:li></rdf:Bag></mwg-rs:RegionList></mwg-rs:Regions>",
       "FaceOne", false},
      {"<MP:RegionInfo rdf:parseType=\"Resource\"><MPRI:Regions><rdf:Bag>"
       "<rdf:li rdf:parseType=\"Resource\"><MPReg:PersonDisplayName>FaceTwo"
       "</MPReg:PersonDisplayName><MPReg:Rectangle>0.1, 0.2, 0.3, 0.4</MPReg:Rectangle>"
       "</rdf:li></rdf:Bag></MPRI:Regions></MP:RegionInfo>",
       "FaceTwo", false},
  };
  std::string body;
  // All properties share one packet, so removing one is also shown to leave its neighbours intact.
  for (const Property& p : properties) body += p.xml;
  const std::string packet = Packet(namespaces, body);
  const Bytes copy =
      gdiplus::metadata::XmpForCopy(Bytes(packet.begin(), packet.end()), {40, 30, {72, 72}});
  // Stops here because an empty text would satisfy every row that expects a loss, and the name
  // checks below as well.
  ASSERT_FALSE(copy.empty());
  const std::string text(copy.begin(), copy.end());
  for (const Property& p : properties) {
    // Tests both directions at once: a kept value that is missing fails just as a lost value that
    // is still there. The search covers the raw text, so a value that moved to another element or
    // attribute is found too.
    EXPECT_EQ(text.find(p.value) != std::string::npos, p.kept) << p.value;
  }
  // The values being gone doesn't show that their elements are, so the names are searched as well.
  // Parts of names cover several properties: "SerialNumber" also matches LensSerialNumber and
  // BodySerialNumber, and "decimal" matches both decimalLatitude and decimalLongitude.
  for (const char* name : {"SerialNumber", "MakerNote", "DroneID", "Thumbnails", "decimal"}) {
    EXPECT_EQ(text.find(name), std::string::npos) << name;
  }
}

// exiv2 knows Microsoft's photo namespace with a trailing slash; the copy keeps the packet's.
TEST(XmpForCopy, KeepsEachNamespaceAsThePacketSpellsIt) {
  // XML compares namespace names character by character, so these two are different namespaces
  // although they differ only in the final slash.
  for (const char* uri :
       {"http://ns.microsoft.com/photo/1.0", "http://ns.microsoft.com/photo/1.0/"}) {
    const std::string packet = Packet(std::string("xmlns:MicrosoftPhoto='") + uri + "'",
                                      "<MicrosoftPhoto:Rating>80</MicrosoftPhoto:Rating>");
    const Bytes copy =
        gdiplus::metadata::XmpForCopy(Bytes(packet.begin(), packet.end()), {40, 30, {72, 72}});
    const std::string text(copy.begin(), copy.end());
    // The closing quote is part of the search because the first URI is a prefix of the second:
    // without it, a copy that had gained a slash would still match. The packet declares the
    // namespace in single quotes and the copy is expected to use double ones, so the declaration
    // is matched as the copy writes it out.
    EXPECT_NE(text.find(std::string("xmlns:MicrosoftPhoto=\"") + uri + "\""), std::string::npos)
        << uri;
    // The property has to survive along with its declaration. Both checks need text to be present,
    // so an empty copy fails them without a separate assertion.
    EXPECT_NE(text.find("80"), std::string::npos) << uri;
  }
}

TEST(NeverKept, NoExifFieldTheTableNamesIsOnTheKeptList) {
  // Compares the two lists directly, with no image or packet involved, so a field added to both
  // fails here whether or not a sample file carries it.
  for (const gdiplus::metadata::ExifRule& rule : gdiplus::metadata::ExifNeverKept()) {
    // The cast relies on the rule's directory number meaning the same directory in Ifd. A tag is
    // looked up together with its directory, and a failure prints it in hexadecimal, the usual
    // notation for EXIF tags.
    EXPECT_FALSE(gdiplus::exif::Kept(static_cast<gdiplus::exif::Ifd>(rule.ifd), rule.tag))
        << std::hex << rule.tag;
  }
}

}  // namespace
