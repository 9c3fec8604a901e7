// Pictures the reader decodes itself: Debian's earth.jpg with its CPU mips against ImageMagick,
// BMP and PNG files, cube faces, paths that leave the document's folder; the 360 reader on the same
// picture; IES light profiles.
#include "Engine/TextureLightProfile.h"
#include "HAL/FileManager.h"
#include "ReaderTestKit.h"
#include "Readers/Vornic360ImageReader.h"
#include "Readers/VornicIESReader.h"
#include "ScopedSetting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <fstream>

using namespace ReaderTest;

namespace
{
const char* Earth = "/usr/share/xplanet/images/earth.jpg";

// The texture of a material slot, or null.
FVornicLoadedTexturePtr SlotTexture(const FRead& Read, const char* MaterialGuid, const TCHAR* Slot)
{
	const TSharedPtr<FVornicLoadedMaterial> Material = StaticCastSharedPtr<FVornicLoadedMaterial>(Read.Manager->MapEntity(Key(MaterialGuid)));
	if (!Material || !Material->BasicMaterial)
	{
		return nullptr;
	}
	for (const TPair<FName, FVornicLoadedTexturePtr>& Param : Material->BasicMaterial->TextureParams)
	{
		if (Param.Key == FName(Slot))
		{
			return Param.Value;
		}
	}
	return nullptr;
}

// ImageMagick's pixels of a picture as 8-bit BGRA.
std::string ReferenceBgra(const FTempDir& Folder, const std::string& Picture)
{
	const fs::path Out = Folder.Path / "reference.bgra";
	if (!ReaderTest::Run(ImageMagick() + " '" + Picture + "' -depth 8 'bgra:" + Out.string() + "'"))
	{
		return std::string();
	}
	return ReadBytes(Out);
}

std::string Bytes(const FTexture2DMipMap& Mip)
{
	const TArray<uint8>& Data = Mip.BulkData.GetData();
	return std::string(reinterpret_cast<const char*>(Data.GetData()), size_t(Data.Num()));
}
} // namespace

TEST(ImagesRead, EarthMipChainAndBmpPixelsMatchImageMagick)
{
	FTempDir Folder;
	fs::copy_file(Earth, Folder.Path / "earth.jpg");
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 5x3 gradient:red-blue BMP3:'" + (Folder.Path / "ramp.bmp").string() + "'"));
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { Scenegraph { materials { GUID: \"80000000-0000-0000-0000-000000000001\" Data { Name: \"Earth\" "
		"Textures { BumpTexture { File: \"earth.jpg\" } NormalTexture { File: \"ramp.bmp\" } } } } } }");
	ASSERT_TRUE(Read.Success());

	const FVornicLoadedTexturePtr Texture = SlotTexture(Read, "80000000-0000-0000-0000-000000000001", TEXT("BumpTexture"));
	ASSERT_TRUE(Texture) << "xplanet-images is needed (scripts/install-deps)";
	EXPECT_EQ(Texture->FilePath, Folder.File("earth.jpg"));
	EXPECT_TRUE(Texture->bLinear);
	ASSERT_EQ(Texture->Mips.Num(), 11);
	for (int32 Level = 0; Level < Texture->Mips.Num(); ++Level)
	{
		EXPECT_EQ(Texture->Mips[Level].SizeX, 2048 >> Level);
		EXPECT_EQ(Texture->Mips[Level].SizeY, 1024 >> Level);
	}
	EXPECT_EQ(Texture->Mips.Last().SizeX, 2);
	EXPECT_EQ(Texture->Mips.Last().SizeY, 1);
	const std::string Level0 = Bytes(Texture->Mips[0]);
	const std::string Reference = ReferenceBgra(Folder, (Folder.Path / "earth.jpg").string());
	ASSERT_EQ(Level0.size(), size_t(2048) * 1024 * 4);
	EXPECT_TRUE(Level0 == Reference) << "level 0 differs from ImageMagick's pixels";
	// Each level is the rounded mean of the 2 x 2 texels above it.
	const uint8* Top = Texture->Mips[0].BulkData.GetData().GetData();
	const uint8* Next = Texture->Mips[1].BulkData.GetData().GetData();
	for (const int32 Texel : {0, 517, 1023 * 511})
	{
		const int32 X = Texel % 1024;
		const int32 Y = Texel / 1024;
		for (int32 Channel = 0; Channel < 4; ++Channel)
		{
			auto At = [&](int32 SX, int32 SY) { return uint32(Top[(size_t(SY) * 2048 + SX) * 4 + Channel]); };
			const uint32 Sum = At(2 * X, 2 * Y) + At(2 * X + 1, 2 * Y) + At(2 * X, 2 * Y + 1) + At(2 * X + 1, 2 * Y + 1);
			EXPECT_EQ(Next[(size_t(Y) * 1024 + X) * 4 + Channel], (Sum + 2) / 4);
		}
	}

	const FVornicLoadedTexturePtr Ramp = SlotTexture(Read, "80000000-0000-0000-0000-000000000001", TEXT("NormalTexture"));
	ASSERT_TRUE(Ramp);
	ASSERT_EQ(Ramp->Mips[0].SizeX, 5);
	EXPECT_TRUE(Bytes(Ramp->Mips[0]) == ReferenceBgra(Folder, (Folder.Path / "ramp.bmp").string()));
	// 5 x 3 has one level below it.
	ASSERT_EQ(Ramp->Mips.Num(), 2);
	EXPECT_EQ(Ramp->Mips[1].SizeX, 2);
}

TEST(ImagesRead, PathsLeavingTheFolderAreRefused)
{
	FTempDir Outer;
	const fs::path Inner = Outer.Path / "doc";
	fs::create_directories(Inner / "tex");
	const fs::path Red = Outer.Path / "red.png";
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 2x2 xc:red PNG32:'" + Red.string() + "'"));
	fs::copy_file(Red, Inner / "tex" / "red.png");
	const std::string Text = "Version: 160005 Sections { Scenegraph { materials { GUID: \"80000000-0000-0000-0000-000000000001\" Data { "
		"Textures { DiffuseTexture { File: \"tex\\\\red.png\" } BumpTexture { File: \"../red.png\" } NormalTexture { File: \"" +
		Red.string() + "\" } OpacityTexture { File: \"tex/../../red.png\" } } } } } }";
	ASSERT_TRUE(EncodeDocument(Text, Inner / "scene.vrsim"));
	const FRead Read = ReadDocument(FString((Inner / "scene.vrsim").string().c_str()));
	ASSERT_TRUE(Read.Success());
	const char* Guid = "80000000-0000-0000-0000-000000000001";
	EXPECT_TRUE(SlotTexture(Read, Guid, TEXT("DiffuseTexture")));
	EXPECT_FALSE(SlotTexture(Read, Guid, TEXT("BumpTexture")));
	EXPECT_FALSE(SlotTexture(Read, Guid, TEXT("NormalTexture")));
	EXPECT_FALSE(SlotTexture(Read, Guid, TEXT("OpacityTexture")));
}

// A panorama's picture and mask are files of the document's folder: a name leaving it is none.
TEST(ImagesRead, PanoramaPathsLeavingTheFolderAreRefused)
{
	FTempDir Folder;
	const std::string Text = "Version: 160005 Sections { Scenegraph { "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Inside\" nodeVRCam { VR360ImageData { "
		"Image360 { File: \"pano/room.jpg\" } Mask360 { File: \"pano/mask.png\" } } } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" Name: \"Outside\" nodeVRCam { VR360ImageData { "
		"Image360 { File: \"../room.jpg\" } Mask360 { File: \"/etc/mask.png\" } } } } } }";
	const FRead Read = ReadText(Folder, Text);
	ASSERT_TRUE(Read.Success());
	int32 Seen = 0;
	for (const TSharedPtr<FVornicLoadedVRCamNodeData>& Camera : Read.Actors<FVornicLoadedVRCamNodeData>(EVornicLoadedActorKind::VRCamera))
	{
		++Seen;
		const bool bInside = Camera->Name == TEXT("Inside");
		EXPECT_EQ(Camera->Image360Path, bInside ? Folder.File("pano/room.jpg") : FString()) << TCHAR_TO_UTF8(*Camera->Name);
		EXPECT_EQ(Camera->Mask360Path, bInside ? Folder.File("pano/mask.png") : FString()) << TCHAR_TO_UTF8(*Camera->Name);
	}
	EXPECT_EQ(Seen, 2);
}

TEST(ImagesRead, CubeFacesOfOneSize)
{
	FTempDir Folder;
	fs::create_directories(Folder.Path / "cube");
	const char* Colours[6] = {"red", "lime", "blue", "yellow", "cyan", "magenta"};
	for (int32 Face = 0; Face < 6; ++Face)
	{
		const std::string Name = (Folder.Path / "cube" / (std::to_string(Face) + ".png")).string();
		ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 2x2 xc:" + Colours[Face] + " PNG32:'" + Name + "'"));
	}
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 4x4 xc:red PNG32:'" + (Folder.Path / "cube" / "big.png").string() + "'"));
	// The faces are cached under the first face's path.
	auto Cube = [](const char* First)
	{
		return std::string("vrinfo { EnvironmentCubeMap { PosX: \"") + First + "\" NegX: \"cube/1.png\" NegY: \"cube/2.png\" "
			"PosY: \"cube/3.png\" PosZ: \"cube/4.png\" NegZ: \"cube/5.png\" } }";
	};
	// A face or sky picture named through ".." is refused even where it would come back inside.
	const FRead Read = ReadText(Folder, "Version: 160005 Sections { SceneRenderInfo { " + Cube("cube/0.png") +
			" DravikInfo { HDRTexture: \"sky.hdr\" } } } Sections { SceneRenderInfo { " + Cube("cube/big.png") +
			" } } Sections { SceneRenderInfo { " + Cube("cube/../cube/0.png") + " DravikInfo { HDRTexture: \"../sky.hdr\" } } }");
	ASSERT_TRUE(Read.Success());
	const TArray<FVornicLoadedDataPtr> Infos = Read.OfKind(EVornicLoadedKind::RenderInfo);
	ASSERT_EQ(Infos.Num(), 3);
	const FVornicLoadedRenderInfo& Good = static_cast<const FVornicLoadedRenderInfo&>(*Infos[0]);
	const FVornicLoadedRenderInfo& Mixed = static_cast<const FVornicLoadedRenderInfo&>(*Infos[1]);
	const FVornicLoadedRenderInfo& Climbing = static_cast<const FVornicLoadedRenderInfo&>(*Infos[2]);
	EXPECT_EQ(Good.RenderInfo.ReadTextures->HDRTextureCubePath, Folder.File("cube/0.png"));
	EXPECT_EQ(Good.RenderInfo.SphericalTextureFile, Folder.File("sky.hdr"));
	EXPECT_TRUE(Mixed.RenderInfo.ReadTextures->HDRTextureCubePath.IsEmpty());
	EXPECT_TRUE(Climbing.RenderInfo.ReadTextures->HDRTextureCubePath.IsEmpty());
	EXPECT_TRUE(Climbing.RenderInfo.SphericalTextureFile.IsEmpty());
	FVornicLoadedTexturePtr Faces;
	ASSERT_TRUE(Read.Manager->GetTexture(Folder.File("cube/0.png"), Faces));
	EXPECT_EQ(Faces->TextureKind, FVornicLoadedTexture::TextureCube);
	ASSERT_EQ(Faces->Mips.Num(), 1);
	const std::string Pixels = Bytes(Faces->Mips[0]);
	ASSERT_EQ(Pixels.size(), size_t(2 * 2 * 4 * 6));
	// BGRA of the third face (blue), first texel.
	EXPECT_EQ(Pixels.substr(2 * 16, 4), std::string("\xff\x00\x00\xff", 4));
}

TEST(ImagesRead, The360ReaderOpensAPanorama)
{
	FTempDir Folder;
	// The reader does not decode the picture: any file under a picture's name opens.
	WriteBytes(Folder.Path / "pano.jpg", "a picture");
	const FString Picture = Folder.File("pano.jpg");
	const FRead Read = Read360(Picture);
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedVRCamNodeData>> Cameras = Read.Actors<FVornicLoadedVRCamNodeData>(EVornicLoadedActorKind::VRCamera);
	ASSERT_EQ(Cameras.Num(), 1);
	const FVornicLoadedVRCamNodeData& Camera = *Cameras[0];
	EXPECT_TRUE(Camera.bIs360);
	EXPECT_EQ(Camera.Image360Path, Picture);
	EXPECT_EQ(Camera.Name, TEXT("360Image_Cam"));
	ASSERT_TRUE(Camera.Parent);
	EXPECT_EQ(Camera.Parent->GetLoadedActorType(), EVornicLoadedActorKind::DocumentNode);
	EXPECT_EQ(Camera.GlobalTransform.GetScale3D(), FVector(100.0));
	EXPECT_EQ(Camera.GUID.PackageID, TestPackageID);
	// One progress report first, and no closing one; scene type, then the document node, then the
	// camera last.
	ASSERT_FALSE(Read.Records.IsEmpty());
	ASSERT_EQ(Read.ProgressPercents(), TArray<int32>({99}));
	ASSERT_EQ(Read.Records[0]->GetType(), EVornicLoadedKind::Progress);
	const FVornicLoadedProgress& Progress = static_cast<const FVornicLoadedProgress&>(*Read.Records[0]);
	EXPECT_EQ(Progress.Title, TEXT("Opening 360-Image Scene."));
	EXPECT_EQ(Progress.Detail, TEXT("360-Image"));
	EXPECT_EQ(Read.OfKind(EVornicLoadedKind::SceneType).Num(), 1);
	EXPECT_EQ(Read.Records.Last(), Cameras[0]);

	TArray<FString> Extensions;
	FVornic360ImageReader::SupportedExtensions(Extensions);
	EXPECT_EQ(Extensions, TArray<FString>({TEXT("jpg"), TEXT("jpeg"), TEXT("png"), TEXT("bmp")}));
	for (const TCHAR* Accepted : {TEXT("JPG"), TEXT("Bmp"), TEXT("jpeg"), TEXT("png")})
	{
		EXPECT_TRUE(FVornic360ImageReader::IsSupported(Accepted)) << TCHAR_TO_UTF8(Accepted);
	}
	for (const TCHAR* Refused : {TEXT("gif"), TEXT("tga"), TEXT(".jpg"), TEXT("")})
	{
		EXPECT_FALSE(FVornic360ImageReader::IsSupported(Refused)) << TCHAR_TO_UTF8(Refused);
	}

	const FRead Missing = Read360(Folder.File("missing.jpg"));
	EXPECT_FALSE(Missing.Success());
	EXPECT_EQ(Missing.ErrorCode(), 0);
	EXPECT_EQ(Missing.Records.Num(), 0);
	// A folder carrying a picture's name is no picture either.
	const FString NotAFile = Folder.File("folder.jpg");
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*NotAFile, true));
	EXPECT_FALSE(Read360(NotAFile).Success());
	// Nor is a pipe carrying one, which no read could finish.
	const FString Pipe = Folder.File("pipe.jpg");
	ASSERT_EQ(::mkfifo(TCHAR_TO_UTF8(*Pipe), 0600), 0);
	const FRead FromPipe = Read360(Pipe);
	EXPECT_FALSE(FromPipe.Success());
	EXPECT_EQ(FromPipe.ErrorCode(), 0);
}

namespace
{
	// Texel Index of a light profile as half-precision bits (all four channels are equal).
	uint16 ProfileTexel(const UTextureLightProfile* Profile, int32 Index)
	{
		const TArray<uint8>& Bytes = Profile->GetPlatformData()->Mips[0].BulkData.GetData();
		uint16 Half = 0;
		std::memcpy(&Half, Bytes.GetData() + Index * 8, sizeof(Half));
		for (int32 Channel = 1; Channel < 4; ++Channel)
		{
			uint16 Other = 0;
			std::memcpy(&Other, Bytes.GetData() + Index * 8 + Channel * 2, sizeof(Other));
			EXPECT_EQ(Other, Half) << "texel " << Index << " channel " << Channel;
		}
		return Half;
	}
}

TEST(ImagesRead, IESProfilesAreSampledRelativeToTheirPeak)
{
	FTempDir Folder;
	struct FCase
	{
		const char* What;
		const char* Text;
		uint16 Down;
		uint16 Half;
		uint16 Side;
		float Multiplier;
	};
	constexpr uint16 One = 0x3c00;
	constexpr uint16 Half = 0x3800;
	// One horizontal angle; texel 64 is at 45 degrees and texel 128 at 90.
	const FCase Cases[] = {
		{"a downlight", "IESNA:LM-63-2002\nTILT=NONE\n2 1000 1 3 1 1 2 0 0 0\n1 1 50\n0 45 90\n0\n300 150 0\n", One, Half, 0, 300.f},
		{"an upper hemisphere, shifted to start at 0", "TILT=NONE\n2 1000 1 3 1 1 2 0 0 0\n1 1 50\n90 135 180\n0\n0 150 300\n", 0, Half, One, 0.f},
		{"tilt data skipped", "TILT=INCLUDE\n1\n3\n0 90 180\n1 1 1\n2 1000 1 3 1 1 2 0 0 0\n1 1 50\n0 45 90\n0\n300 150 0\n", One, Half, 0, 300.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		std::ofstream(Folder.Path / "profile.ies") << Case.Text;
		VornicIESReader Reader(Folder.File("profile.ies"));
		const UTextureLightProfile* Profile = Reader.getTexture();
		ASSERT_NE(Profile, nullptr);
		ASSERT_EQ(Profile->GetPlatformData()->Mips[0].BulkData.GetData().Num(), 256 * 8);
		EXPECT_EQ(ProfileTexel(Profile, 0), Case.Down);
		EXPECT_EQ(ProfileTexel(Profile, 64), Case.Half);
		EXPECT_EQ(ProfileTexel(Profile, 128), Case.Side);
		// Two lamps of 1000 lumens; the multiplier is the candela straight down, in candela.
		EXPECT_EQ(Profile->Brightness, 500.f);
		EXPECT_FLOAT_EQ(Profile->TextureMultiplier, Case.Multiplier);
	}
}

TEST(ImagesRead, IESProfiles)
{
	FTempDir Folder;
	auto Write = [&](const char* Name, const char* Text)
	{
		std::ofstream(Folder.Path / Name) << Text;
		return Folder.File(Name);
	};
	// Absolute photometry (lumens -1): the brightness is the peak candela (the multiplier is not used).
	VornicIESReader Absolute(Write("absolute.ies", "IESNA:LM-63-2002\nTILT=NONE\n1 -1 2 3 1 1 2 0 0 0\n1 1 50\n0 45 90\n0\n300 150 0\n"));
	ASSERT_NE(Absolute.getTexture(), nullptr);
	EXPECT_EQ(Absolute.getTexture()->Brightness, 300.0f);
	// Commas separate numbers as blanks do.
	VornicIESReader Commas(Write("commas.ies", "TILT=NONE\n1,1000,1,3,1,1,2,0,0,0\n1,1,50\n0,45,90\n0\n300,150,0\n"));
	ASSERT_NE(Commas.getTexture(), nullptr);
	EXPECT_EQ(Commas.getTexture()->Brightness, 1000.0f);
	for (const char* Bad : {"TILT=NONE\n0 1000 1 2 1 1 2 0 0 0\n1 1 50\n0 90\n0\n10 20\n", "TILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 50\n0 90\n0\n0 0\n"})
	{
		VornicIESReader Reader(Write("bad.ies", Bad));
		EXPECT_EQ(Reader.getTexture(), nullptr) << Bad;
	}
}

// A document's image or light profile file larger than its cap is not read at all (the slot stays
// empty, the profile gives no texture); within the cap the same files are read, but a picture wider
// than the engine's largest texture is not.
TEST(ImagesRead, ImageAndIesFilesPastTheirCapsAreNotRead)
{
	FTempDir Folder;
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 2x2 xc:red PNG32:'" + (Folder.Path / "red.png").string() + "'"));
	// Whole PNGs as wide as the engine's largest texture and one pixel wider (ImageMagick's policy
	// refuses to make them).
	const auto WritePng = [&](const char* Name, int32 Width) {
		return ReaderTest::Run("python3 -c 'import struct, sys, zlib\n"
							   "def chunk(k, d): return struct.pack(\">I\", len(d)) + k + d + struct.pack(\">I\", zlib.crc32(k + d))\n"
							   "w = " + std::to_string(Width) + "\n"
							   "sys.stdout.buffer.write(b\"\\x89PNG\\r\\n\\x1a\\n\" + chunk(b\"IHDR\", struct.pack(\">IIBBBBB\", w, 1, 8, 2, 0, 0, 0))"
							   " + chunk(b\"IDAT\", zlib.compress(b\"\\0\" * (1 + 3 * w))) + chunk(b\"IEND\", b\"\"))' > '" +
			(Folder.Path / Name).string() + "'");
	};
	ASSERT_TRUE(WritePng("edge.png", 16384));
	ASSERT_TRUE(WritePng("wide.png", 16385));
	std::ofstream(Folder.Path / "profile.ies") << "TILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 50\n0 45 90\n0\n300 150 0\n";
	const std::string Text = "Version: 160005 Sections { Scenegraph { materials { GUID: \"80000000-0000-0000-0000-000000000001\" Data { "
		"Textures { DiffuseTexture { File: \"red.png\" } NormalTexture { File: \"wide.png\" } BumpTexture { File: \"edge.png\" } } } } } }";
	const char* Guid = "80000000-0000-0000-0000-000000000001";
	const FString Png = FString::Printf(TEXT("%lld"), (long long)fs::file_size(Folder.Path / "red.png") - 1);
	const FString Ies = FString::Printf(TEXT("%lld"), (long long)fs::file_size(Folder.Path / "profile.ies") - 1);
	{
		const VornicTest::ScopedSetting ImageCap(TEXT("VornicDocuments"), TEXT("MaxImageFileBytes"), Png);
		const VornicTest::ScopedSetting IesCap(TEXT("VornicDocuments"), TEXT("MaxIESFileBytes"), Ies);
		const FRead Read = ReadText(Folder, Text);
		ASSERT_TRUE(Read.Success());
		EXPECT_FALSE(SlotTexture(Read, Guid, TEXT("DiffuseTexture")));
		EXPECT_EQ(VornicIESReader(Folder.File("profile.ies")).getTexture(), nullptr);
	}
	const FRead Read = ReadText(Folder, Text);
	ASSERT_TRUE(Read.Success());
	EXPECT_TRUE(SlotTexture(Read, Guid, TEXT("DiffuseTexture")));
	EXPECT_FALSE(SlotTexture(Read, Guid, TEXT("NormalTexture")));
	EXPECT_TRUE(SlotTexture(Read, Guid, TEXT("BumpTexture")));
	EXPECT_NE(VornicIESReader(Folder.File("profile.ies")).getTexture(), nullptr);
}

TEST(ImagesRead, ExtensionsCacheMipCountsAndAlphaVariation)
{
	FTempDir Folder;
	const fs::path Tex = Folder.Path / "tex";
	fs::create_directories(Tex);
	auto Make = [&](const std::string& Source, const std::string& Format, const std::string& Name) {
		return ReaderTest::Run(ImageMagick() + " " + Source + " " + Format + ":'" + (Tex / Name).string() + "'");
	};
	ASSERT_TRUE(Make("-size 4x4 xc:red", "PNG32", "Floor.PNG"));
	ASSERT_TRUE(Make("-size 4x4 xc:red", "TGA", "floor.tga"));
	ASSERT_TRUE(Make("-size 4x4 xc:red", "PNG32", "noext"));
	ASSERT_TRUE(Make("-size 1x7 xc:red", "PNG32", "line.png"));
	ASSERT_TRUE(Make("-size 3x3 xc:red", "PNG32", "three.png"));
	ASSERT_TRUE(Make("-size 300x300 xc:red", "PNG32", "big.png"));
	// Two texels whose alpha spans 7 and two whose alpha spans 8.
	for (const auto& [Name, High] : {std::pair<std::string, char>{"seven.png", 7}, {"eight.png", 8}})
	{
		WriteBytes(Folder.Path / "alpha.rgba", std::string("\xff\x00\x00\x00", 4) + std::string("\xff\x00\x00", 3) + High);
		ASSERT_TRUE(Make("-size 2x1 -depth 8 'rgba:" + (Folder.Path / "alpha.rgba").string() + "'", "PNG32", Name));
	}
	// A 1000-texel row is sampled every 15th column: clear texels between the samples go unseen, a
	// clear sampled texel counts.
	for (const auto& [Name, bBetween] : {std::pair<std::string, bool>{"between.png", true}, {"sampled.png", false}})
	{
		std::string Row;
		for (int32 Column = 0; Column < 1000; ++Column)
		{
			const bool bClear = bBetween ? Column % 15 != 0 : Column == 15;
			Row += std::string("\xff\x00\x00", 3) + (bClear ? '\x00' : '\xff');
		}
		WriteBytes(Folder.Path / "row.rgba", Row);
		ASSERT_TRUE(Make("-size 1000x1 -depth 8 'rgba:" + (Folder.Path / "row.rgba").string() + "'", "PNG32", Name));
	}
	FVornicReaderPackageManager Manager;
	const FString Base = Folder.Str();
	// The extension is compared in lower case; only the supported kinds are read.
	const FVornicLoadedTexturePtr Floor = Manager.LoadOrGetTexture(Base, TEXT("tex/Floor.PNG"), false, false, false);
	ASSERT_TRUE(Floor);
	EXPECT_FALSE(Manager.LoadOrGetTexture(Base, TEXT("tex/floor.tga"), false, false, false));
	EXPECT_FALSE(Manager.LoadOrGetTexture(Base, TEXT("tex/noext"), false, false, false));
	// One cache entry whatever the letter case or separators; the first request's flags stay.
	const FVornicLoadedTexturePtr Again = Manager.LoadOrGetTexture(Base, TEXT("tex\\floor.png"), true, true, true);
	EXPECT_EQ(Again, Floor);
	EXPECT_FALSE(Again->bLinear);
	EXPECT_EQ(Again->Mips.Num(), 1);

	// A side of 1 has one level; 3 x 3 one more of 1 x 1; 300 x 300 nine, the last 1 x 1.
	const std::pair<const TCHAR*, int32> Levels[] = {{TEXT("tex/line.png"), 1}, {TEXT("tex/three.png"), 2}, {TEXT("tex/big.png"), 9}};
	for (const auto& [Name, Count] : Levels)
	{
		const FVornicLoadedTexturePtr Texture = Manager.LoadOrGetTexture(Base, Name, false, true, false);
		ASSERT_TRUE(Texture) << TCHAR_TO_UTF8(Name);
		ASSERT_EQ(Texture->Mips.Num(), Count) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Texture->Mips.Last().SizeX, 1) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Texture->Mips.Last().SizeY, Count == 1 ? 7 : 1) << TCHAR_TO_UTF8(Name);
	}
	EXPECT_FALSE(Floor->bHasAlphaVariation);
	EXPECT_FALSE(Manager.LoadOrGetTexture(Base, TEXT("tex/seven.png"), false, false, true)->bHasAlphaVariation);
	EXPECT_TRUE(Manager.LoadOrGetTexture(Base, TEXT("tex/eight.png"), false, false, true)->bHasAlphaVariation);
	EXPECT_FALSE(Manager.LoadOrGetTexture(Base, TEXT("tex/between.png"), false, false, true)->bHasAlphaVariation);
	EXPECT_TRUE(Manager.LoadOrGetTexture(Base, TEXT("tex/sampled.png"), false, false, true)->bHasAlphaVariation);
	// A cube needs six faces (of a picture the cache does not hold yet).
	ASSERT_TRUE(Make("-size 4x4 xc:blue", "PNG32", "face.png"));
	TArray<FString> Five;
	for (int32 Face = 0; Face < 5; ++Face)
	{
		Five.Add(Base + TEXT("/tex/face.png"));
	}
	EXPECT_FALSE(Manager.LoadOrGetTextureCube(Five, false));
}
