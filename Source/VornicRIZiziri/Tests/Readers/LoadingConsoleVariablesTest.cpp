// The console variables the loading units register: their names, defaults, flags and help texts as
// registered, and the emitter-texture memory limit deciding whether an emitter's picture gets mips.
#include "HAL/IConsoleManager.h"
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

TEST(LoadingConsoleVariables, AreRegisteredWithTheirDefaultsFlagsAndHelp)
{
	struct FCase
	{
		const TCHAR* Name;
		bool bFloat;
		const TCHAR* Default;
		bool bRenderThreadSafe;
		const TCHAR* Help;
	};
	const FCase Cases[] = {
		{TEXT("vornic.EmitterMips.MinFreeMB"), false, TEXT("1536"), false,
			TEXT("Emitter (screen/instruction image) textures get mips only while at least this many MB of physical memory are free.\n"
				 "0: always; -1: never (the pre-2026 behaviour).")},
		{TEXT("vornic.Highlight.ForceVROutline"), false, TEXT("0"), false,
			TEXT("1 = draw the highlight halo with the standalone-headset highlight canvas (camera-facing quads running the\n"
				 "outline code in the translucency pass) instead of the outline post-process - to try the headset look on\n"
				 "desktop. 0 = the post-process (desktops, phones). Headsets always use the canvas.")},
		{TEXT("vornic.DetailCulling.ScreenSize"), true, TEXT("0"), true,
			TEXT("A mesh whose bounding sphere is smaller than this on screen (radius / distance) is not drawn.\n"
				 "0 = off. 0.0015 is about 3 pixels across on the XR Elite.")},
		{TEXT("vornic.DetailCulling.LODScale"), true, TEXT("1"), true,
			TEXT("Divides the screen size the package LODs (lod1 / lod2 / hide) are chosen by.\n"
				 "1 = as authored; 2 = switch to the lower LOD at half the screen size.")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Name);
		ASSERT_TRUE(Variable);
		EXPECT_EQ(Variable->IsVariableFloat(), Case.bFloat);
		EXPECT_EQ(Variable->IsVariableInt(), !Case.bFloat);
		EXPECT_EQ(Variable->GetFloat(), FCString::Atof(Case.Default));
		EXPECT_EQ((Variable->GetFlags() & ECVF_RenderThreadSafe) != 0, Case.bRenderThreadSafe);
		EXPECT_EQ(FString(Variable->GetHelp()), FString(Case.Help));
	}
}

TEST(LoadingConsoleVariables, EmitterPicturesGetMipsAlwaysAtZeroAndNeverAtMinusOne)
{
	IConsoleVariable* MinFreeMB = IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.EmitterMips.MinFreeMB"));
	ASSERT_TRUE(MinFreeMB);
	const FString Before = MinFreeMB->GetString();
	auto DiffuseMips = [](const char* Kind)
	{
		FTempDir Folder;
		if (!ReaderTest::Run(ImageMagick() + " -size 8x8 xc:red PNG32:'" + (Folder.Path / "red.png").string() + "'"))
		{
			return -1;
		}
		const FRead Read = ReadText(Folder, std::string("Version: 160005 Sections { Scenegraph { materials { GUID: \"80000000-0000-0000-0000-000000000001\" "
			"Data { ") + Kind + " Textures { DiffuseTexture { File: \"red.png\" } } } } } }");
		const TSharedPtr<FVornicLoadedMaterial> Material =
			StaticCastSharedPtr<FVornicLoadedMaterial>(Read.Manager->MapEntity(Key("80000000-0000-0000-0000-000000000001")));
		if (!Material || !Material->BasicMaterial)
		{
			return -1;
		}
		for (const TPair<FName, FVornicLoadedTexturePtr>& Param : Material->BasicMaterial->TextureParams)
		{
			if (Param.Key == FName(TEXT("DiffuseTexture")) && Param.Value)
			{
				return Param.Value->Mips.Num();
			}
		}
		return -1;
	};
	MinFreeMB->Set(TEXT("0"), ECVF_SetByConsole);
	EXPECT_EQ(DiffuseMips("Emitter { Strength: 2 }"), 4);
	MinFreeMB->Set(TEXT("-1"), ECVF_SetByConsole);
	EXPECT_EQ(DiffuseMips("Emitter { Strength: 2 }"), 1);
	// Only emitters are limited.
	EXPECT_EQ(DiffuseMips("Name: \"Plain\""), 4);
	MinFreeMB->Set(*Before, ECVF_SetByConsole);
}
