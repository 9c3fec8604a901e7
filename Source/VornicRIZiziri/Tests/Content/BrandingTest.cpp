// The viewer's branding: the ini and its defaults, the organisation branding from the web service
// (code digits, colours, the logo), falling back when it fails or expired, and the demo packages
// imported from the drop folder; the wait for the settings database ends when it cannot open.
#include <gtest/gtest.h>

#include "CappedResponseBody.h"
#include "ContentTestWorld.h"
#include "Engine/Texture2D.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Modules/ModuleManager.h"
#include "Managers/VornicVRBranding.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicRIZiziriGlobals.h"
#include "TimerManager.h"

using VornicContentTests::FContentWorld;

namespace
{
	// Unreal reads a class's config properties from the section named after its script path, so
	// the inis written by the tests and IniValue have to share this name; under another one the
	// keys would not be found and the defaults would stay.
	const TCHAR* const BrandingSection = TEXT("/Script/VornicRIZiziri.VornicVRBranding");

	// Each test starts and ends without Branding.ini, Logo.png and a stored organisation. The
	// files outlive the world, so one left behind would steer the branding of the next test.
	class Branding : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Env = std::make_unique<FContentWorld>();
			// The folder comes from the branding manager, so the world has to exist first. The
			// flags of the deletes accept a missing file, take read-only ones too and keep quiet.
			Dir = Brand()->GetBrandingDataDir();
			IFileManager::Get().Delete(*(Dir / TEXT("Branding.ini")), false, true, true);
			IFileManager::Get().Delete(*(Dir / TEXT("Logo.png")), false, true, true);
			Env->Database()->RemoveBranding();
		}
		void TearDown() override
		{
			IFileManager::Get().Delete(*(Dir / TEXT("Branding.ini")), false, true, true);
			IFileManager::Get().Delete(*(Dir / TEXT("Logo.png")), false, true, true);
			Env->Database()->RemoveBranding();
			// With the ini gone, reading the config again puts the manager back on its defaults.
			// Brand() and Database() both go through Env, which is why it is released last.
			Brand()->ReloadBrandingConfig();
			Env.reset();
		}

		UVornicVRBranding* Brand() const { return Env->GameInstance()->GetBrandingManager(); }

		// The ini's value of a key, read from disk as the next start would.
		FString IniValue(const TCHAR* Key) const
		{
			// A fresh FConfigFile is used rather than GConfig, whose cached copy could hide what
			// was really written to disk. A missing key leaves Value empty.
			FConfigFile File;
			File.Read(Dir / TEXT("Branding.ini"));
			FString Value;
			File.GetString(BrandingSection, Key, Value);
			return Value;
		}

		int BrandingRequests() const { return Env->Count("POST", "/branding/display"); }

		// The org_code of the last branding request, as JSON text.
		FString LastOrgCode() const
		{
			for (const VornicTest::FWebServiceRequest& Request : Env->Web.Requests())
			{
				if (Request.Target == "/branding/display")
				{
					TSharedPtr<FJsonObject> Body;
					FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Request.Body.c_str())), Body);
					double Number = -1;
					// "%.0f" gives 4271 and not 4271.000000. An unreadable body or a missing field
					// ends as an empty string, like no request at all, so the -1 does not reach
					// the caller.
					return Body.IsValid() && Body->TryGetNumberField(TEXT("org_code"), Number) ? FString::Printf(TEXT("%.0f"), Number) : FString();
				}
			}
			return FString();
		}

		bool WaitForAnswer()
		{
			// The flag is only looked at, not cleared. A test that waits for a second answer has
			// to set bIsInitialized to false first, or the wait ends at once on the old answer.
			return Env->PumpQueue([this] { return Brand()->bIsInitialized; });
		}

		std::string FileBytes(const FString& Path) const
		{
			TArray<uint8> Bytes;
			FFileHelper::LoadFileToArray(Bytes, *Path);
			// The length is passed explicitly because picture data contains zero bytes, at which a
			// plain C string would end.
			return std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num()));
		}

		std::unique_ptr<FContentWorld> Env;
		FString Dir;
	};

	bool IsPng(const FString& Path)
	{
		TArray<uint8> Bytes;
		// The length test comes first and keeps the indexes in range. Four of the eight signature
		// bytes are compared, which is enough to tell a PNG from a JPEG, whose data starts with FF
		// D8.
		return FFileHelper::LoadFileToArray(Bytes, *Path) && Bytes.Num() > 8 && Bytes[0] == 0x89 && Bytes[1] == 'P' && Bytes[2] == 'N' &&
			   Bytes[3] == 'G';
	}
}

TEST_F(Branding, DefaultsHoldWithoutAnIniAndAnIniIsReadOnReload)
{
	EXPECT_EQ(Brand()->BRANDED_MainColor, FColor(243, 194, 78, 255));
	EXPECT_TRUE(Brand()->BRANDED_EnableCollaboration);
	EXPECT_EQ(Brand()->BRANDED_ApplicationName.ToString(), TEXT("Vornic VR Viewer"));
	EXPECT_EQ(BrandingRequests(), 0) << "no stored branding, no request";

	// Each value written here differs from its default, so finding it in memory proves that the
	// reload took it from the file.
	FFileHelper::SaveStringToFile(FString::Printf(TEXT("[%s]\nBRANDED_MainColor=(R=1,G=2,B=3,A=255)\nBRANDED_MainBGColor=(R=200,G=0,B=0,A=255)\n")
												  TEXT("BRANDED_EnableCatalogs=False\nBRANDED_CompanyName=Acme\n"),
									  BrandingSection),
		*(Dir / TEXT("Branding.ini")));
	int32 Applied = 0;
	Brand()->OnBrandingApplied.AddLambda([&] { ++Applied; });
	Brand()->ReloadBrandingConfig();
	EXPECT_EQ(Applied, 1);
	EXPECT_EQ(Brand()->BRANDED_MainColor, FColor(1, 2, 3, 255));
	EXPECT_FALSE(Brand()->BRANDED_EnableCatalogs);
	EXPECT_EQ(Brand()->BRANDED_CompanyName.ToString(), TEXT("Acme"));
	// Only the accent follows the branding; the background stays fixed whatever the ini says.
	EXPECT_EQ(MAIN_COLOR, FLinearColor(FColor(1, 2, 3, 255)));
	EXPECT_EQ(BACKGROUND_MAIN_COLOR, FLinearColor(FColor(10, 11, 14)));

	// The revert reaches further than colours and works on both sides: memory gets the default
	// accent and catalogs switch back, and on disk (200,0,0) becomes (10,11,14) and Acme becomes
	// Vornic.
	Brand()->RevertBrandingColorsToDefault();
	EXPECT_EQ(Brand()->BRANDED_MainColor, FColor(243, 194, 78, 255));
	EXPECT_TRUE(Brand()->BRANDED_EnableCatalogs);
	EXPECT_EQ(IniValue(TEXT("BRANDED_MainBGColor")), TEXT("(R=10,G=11,B=14,A=255)"));
	EXPECT_EQ(IniValue(TEXT("BRANDED_PublicModelsColor")), TEXT("(R=18,G=20,B=25,A=255)"));
	EXPECT_EQ(IniValue(TEXT("BRANDED_bShowHelp")), TEXT("True"));
	EXPECT_EQ(IniValue(TEXT("BRANDED_CompanyName")), TEXT("Vornic"));
}

TEST_F(Branding, CloudBrandingSendsTheDigitsWritesPresentOrDefaultColoursAndStoresTheLogoAsPng)
{
	TArray<FColor> Pixels;
	Pixels.Init(FColor(0, 90, 200, 255), 64 * 32);
	const FString Jpeg = Env->Scratch / TEXT("logo.jpg");
	AVornicResourcesUtils::SaveImagePixels(Jpeg, Pixels, 64, 32);
	Env->Web.SetAnswer("GET", "/img/logo.jpg", 200, FileBytes(Jpeg));
	// The logo address has a space on either side inside its quotes. The logo is still expected to
	// arrive further down, so the padding must be removed before the download.
	const std::string Reply = std::string(R"({"status":true,"org_code":4271,"key_expiration_date":"2099-01-01","branding_data":)") +
							  R"({"primary_color":"#102030","collaboration_tab":false,"catalogs_tab":true,"Vornic_models_tab":false,)" +
							  R"("logo_image_url":" )" + Env->Web.Origin() + R"(/img/logo.jpg "}})";
	Env->Web.SetAnswer("POST", "/branding/display", 200, Reply);
	// A stale cloud colour from an earlier branding is replaced by its default.
	FFileHelper::SaveStringToFile(FString::Printf(TEXT("[%s]\nBRANDED_PanelsColor=(R=9,G=9,B=9,A=255)\nBRANDED_CompanyName=Acme\n"), BrandingSection),
		*(Dir / TEXT("Branding.ini")));
	int32 Textures = 0;
	Brand()->OnBrandingTexturesLoaded.AddLambda([&] { ++Textures; });
	Brand()->InitGameState(Cast<AVornicViewerGameState>(Env->World.Get().GetWorld()->GetGameState()));
	// Counting starts again here, so a textures event raised while the game state was set up
	// cannot satisfy the later wait for the downloaded logo.
	Textures = 0;

	// The first two characters are the Arabic-Indic digits 4 and 2. They become ASCII digits and
	// the space and the dash are dropped, so the request carries 4271.
	Brand()->GetCloudBrandingData(TEXT("٤٢ 7-1"));
	ASSERT_TRUE(WaitForAnswer());
	EXPECT_EQ(LastOrgCode(), TEXT("4271"));
	EXPECT_EQ(Brand()->BRANDED_MainColor, FColor(0x10, 0x20, 0x30, 255));
	// The answer gives hexadecimal channels and the ini holds decimal ones: 10 is 16, 20 is 32 and
	// 30 is 48.
	EXPECT_EQ(IniValue(TEXT("BRANDED_MainColor")), TEXT("(R=16,G=32,B=48,A=255)"));
	EXPECT_EQ(IniValue(TEXT("BRANDED_PanelsColor")), TEXT("(R=16,G=18,B=23,A=255)"));
	EXPECT_EQ(IniValue(TEXT("BRANDED_EnableCollaboration")), TEXT("False"));
	EXPECT_EQ(IniValue(TEXT("BRANDED_CompanyName")), TEXT("Acme")) << "keys the answer does not carry stay";
	EXPECT_FALSE(Brand()->BRANDED_EnableCollaboration);
	EXPECT_EQ(MAIN_COLOR, FLinearColor(FColor(0x10, 0x20, 0x30, 255)));
	FString Org, Expiry;
	ASSERT_TRUE(Env->Database()->GetBrandingData(Org, Expiry));
	EXPECT_EQ(Org, TEXT("4271"));
	EXPECT_EQ(Expiry, TEXT("2099-01-01"));

	// The logo comes with a request of its own after the branding answer, so bIsInitialized says
	// nothing about it and it needs a second wait.
	ASSERT_TRUE(Env->PumpQueue([&] { return Textures > 0; }));
	EXPECT_TRUE(IsPng(Dir / TEXT("Logo.png"))) << "a JPEG logo is stored as PNG";
	ASSERT_NE(Brand()->BRANDED_Logo, nullptr);
	// 64 is the width of the picture served above, which shows that the texture in use was made
	// from the download.
	EXPECT_EQ(Brand()->BRANDED_Logo->GetSizeX(), 64);

	// A later answer without a logo leaves the stored one; a 404 logo stores nothing.
	IFileManager::Get().Delete(*(Dir / TEXT("Logo.png")));
	Env->Web.SetAnswer("GET", "/img/logo.jpg", 404, "");
	Brand()->DownloadBrandingLogo(UTF8_TO_TCHAR((Env->Web.Origin() + "/img/logo.jpg").c_str()));
	// There is no event to wait for when nothing is stored, so the queue simply runs for half a
	// second. Logo.png was deleted beforehand, so a file found now could only come from this
	// download.
	Env->PumpQueue([] { return false; }, 0.5);
	EXPECT_FALSE(FPaths::FileExists(Dir / TEXT("Logo.png")));
	// These bytes are no known picture format. The refusal has to show in the return value and
	// also on disk, where no half-made Logo.png may appear.
	EXPECT_FALSE(Brand()->SaveLogoAsPng(TArray<uint8>({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'})));
	EXPECT_FALSE(FPaths::FileExists(Dir / TEXT("Logo.png")));

	// A real picture whose file is over 10 MiB (noise does not compress) is refused before decoding.
	constexpr int32 Side = 1800;
	TArray<FColor> Noise;
	// 1800 x 1800 is 3,240,000 pixels, or 12,960,000 bytes at four bytes each. The elements start
	// uninitialised, and the loop below writes every one of them.
	Noise.SetNumUninitialized(Side * Side);
	// The fixed seed gives the same noise on each run, so the encoded size does not vary between
	// runs.
	uint32 State = 12345u;
	for (FColor& Pixel : Noise)
	{
		// Unsigned arithmetic wraps on overflow, which the generator relies on. The colour takes
		// the upper three bytes, since the lowest bits of such a sequence repeat after a few
		// steps.
		State = State * 1664525u + 1013904223u;
		Pixel = FColor(uint8(State >> 24), uint8(State >> 16), uint8(State >> 8), 255);
	}
	IImageWrapperModule& Images = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	const TSharedPtr<IImageWrapper> Png = Images.CreateImageWrapper(EImageFormat::PNG);
	// FColor lies in memory as blue, green, red, alpha, hence BGRA; another order would still
	// encode but swap channels. The size is given in bytes, not pixels.
	ASSERT_TRUE(Png->SetRaw(Noise.GetData(), int64(Noise.Num()) * int64(sizeof(FColor)), Side, Side, ERGBFormat::BGRA, 8));
	const TArray64<uint8> Encoded = Png->GetCompressed();
	// The constant alpha does compress, so the file is smaller than the raw data. This check makes
	// sure that it is still above the limit; otherwise the refusal below would prove nothing about
	// size.
	ASSERT_GT(Encoded.Num(), FCappedResponseBody::PictureBytes);
	EXPECT_FALSE(Brand()->SaveLogoAsPng(TArray<uint8>(Encoded.GetData(), int32(Encoded.Num()))));
	EXPECT_FALSE(FPaths::FileExists(Dir / TEXT("Logo.png")));
}

TEST_F(Branding, CodesWithoutDigitsFailLocallyAndAnExpiredBrandingFallsBackToTheDefaults)
{
	TArray<FString> Failures;
	Brand()->OnBrandingFetchFailed.AddLambda([&](const FString& Code) { Failures.Add(Code); });
	Brand()->GetCloudBrandingData(TEXT("abc - "));
	// The failure is expected right after the call, without running the queue: a code with no
	// digits is turned down before a request is made.
	EXPECT_EQ(Failures, TArray<FString>({TEXT("E_000001")}));
	EXPECT_EQ(BrandingRequests(), 0);
	// The first two characters are the Persian digits 1 and 2, a different Unicode range from the
	// Arabic-Indic ones used in the cloud test. With the 3 they give 123.
	EXPECT_EQ(UVornicVRBranding::NormalizeBrandingCode(TEXT("۱۲-3 x")), TEXT("123"));

	// Expiry dates: yesterday and unreadable ones count as expired, today does not.
	Env->Web.SetAnswer("POST", "/branding/display", 200, R"({"status":false,"status_code":"E_BR"})");
	const FDateTime Today = FDateTime::Now().GetDate();
	struct FCase { FString Date; bool bExpired; };
	for (const FCase& Case : {FCase{(Today - FTimespan::FromDays(1)).ToString(TEXT("%Y-%m-%d")), true},
			 FCase{Today.ToString(TEXT("%Y-%m-%d")), false}, FCase{TEXT("soon"), true}})
	{
		Env->Database()->SetBrandingData(TEXT("7"), Case.Date);
		Brand()->bBrandingKeyExpired = false;
		// Both flags still hold the previous round's result. Without this reset WaitForAnswer
		// would return at once and the checks would read the round before.
		Brand()->bIsInitialized = false;
		FFileHelper::SaveStringToFile(FString::Printf(TEXT("[%s]\nBRANDED_MainColor=(R=1,G=2,B=3,A=255)\n"), BrandingSection), *(Dir / TEXT("Branding.ini")));
		// The text is no picture, which does not matter here: the checks on this file look at
		// whether it exists.
		FFileHelper::SaveStringToFile(TEXT("png"), *(Dir / TEXT("Logo.png")));
		Brand()->InitBrandingDatabase();
		ASSERT_TRUE(WaitForAnswer()) << TCHAR_TO_UTF8(*Case.Date);
		EXPECT_EQ(Brand()->bBrandingKeyExpired, Case.bExpired) << TCHAR_TO_UTF8(*Case.Date);
		// In the first round the last entry was still E_000001, so E_BR shows that the service is
		// asked even when the stored date has passed.
		EXPECT_EQ(Failures.Last(), TEXT("E_BR"));
		FString Org, Expiry;
		EXPECT_TRUE(Env->Database()->GetBrandingData(Org, Expiry)) << "the record stays so the next start asks again";
		if (Case.bExpired)
		{
			EXPECT_FALSE(FPaths::FileExists(Dir / TEXT("Logo.png")));
			EXPECT_EQ(Brand()->BRANDED_MainColor, FColor(243, 194, 78, 255));
			// With the organisation's logo file gone, the manager points at its built-in logo
			// again.
			EXPECT_EQ(Brand()->BRANDED_Logo, Brand()->Vornic_Logo);
		}
		else
		{
			EXPECT_TRUE(FPaths::FileExists(Dir / TEXT("Logo.png")));
			EXPECT_EQ(Brand()->BRANDED_MainColor, FColor(1, 2, 3, 255)) << "the last branding written stays in force";
		}
	}
	Brand()->DeleteBranding(false);
	FString Org, Expiry;
	EXPECT_FALSE(Env->Database()->GetBrandingData(Org, Expiry));
}

TEST_F(Branding, TheWaitForTheSettingsDatabaseRetriesWhileItOpensAndEndsWhenItFailedToOpen)
{
	FVornicDatabaseManager* Database = Env->Database();
	ASSERT_TRUE(Database->IsDBInitialized());
	// The database is opened again however the test ends.
	struct FReopen
	{
		FVornicDatabaseManager* Database;
		// This also runs when an ASSERT leaves the test early, and before TearDown, which needs
		// the open database to remove the branding.
		~FReopen()
		{
			Database->Shutdown();
			Database->Init();
		}
	} Reopen{Database};
	FTimerManager& Timers = Env->GameInstance()->GetTimerManager();
	// A wait from the start of the game ends at its next turn.
	Env->World.Get().TickFor(0.2f, 0.05f);
	// Timers of other parts of the game may be running, so the checks compare with this count
	// instead of expecting zero or one.
	const int32 Before = Timers.GetNumTimers();

	// Not open yet: the branding asks again a moment later.
	Database->Shutdown();
	ASSERT_FALSE(Database->IsDBInitialized());
	ASSERT_FALSE(Database->HasOpenFailed());
	Brand()->InitBrandingDatabase();
	// The one extra timer is the retry. HasOpenFailed is still false here, which is what separates
	// "not open yet" from "will not open".
	EXPECT_EQ(Timers.GetNumTimers(), Before + 1);

	// The open fails (its folder lies below a file): the next ask is the last.
	const FString NoFolder = Env->WriteText(TEXT("not-a-folder"), TEXT("file")) / TEXT("data");
	// The folder would have to be created below a plain file, which a file system refuses, so the
	// open fails without touching permissions.
	Database->InitWithDirectory(NoFolder);
	ASSERT_TRUE(Database->HasOpenFailed());
	// Half a second of game time lets the pending retry fire. It then sees the failed open and
	// sets no further timer, which brings the count back to Before.
	Env->World.Get().TickFor(0.5f, 0.05f);
	EXPECT_EQ(Timers.GetNumTimers(), Before) << "the branding still waits for a database that failed to open";
	EXPECT_EQ(BrandingRequests(), 0);
}

TEST_F(Branding, DemoPackagesAreImportedWithTheirImagesAndOnlyImportedFilesLeaveTheDropFolder)
{
	const FString Root = FVornicVRPackageManager::Get().GetDataDirectory();
	const FString Drop = Root / TEXT("LocalPackages");
	const FString Guid = TEXT("DEMO-0001");
	const FString Json = Env->WriteText(TEXT("demo.json"), FContentWorld::PackageJson(Guid, TEXT("demoimg"), TEXT("png"), TEXT("demoimg.png")));
	const FString Image = Env->WriteImage(TEXT("demoimg.png"), 1920, 1080);
	const FString Good = Env->MakePackage(TEXT("good"), {{Guid + TEXT(".json"), Json}, {TEXT("scene.vrsim"), Json}, {TEXT("demoimg.png"), Image}});
	// It has the right extension but no zip content, so it is picked up and fails to import, while
	// other.zip below tests the extension itself.
	const FString Broken = Env->WriteText(TEXT("broken.vrpackage"), TEXT("not a zip"));
	const FString Other = Env->WriteText(TEXT("other.zip"), TEXT("zip"));
	IFileManager::Get().MakeDirectory(*Drop, true);
	IFileManager::Get().Copy(*(Drop / TEXT("good.vrpackage")), *Good);
	IFileManager::Get().Copy(*(Drop / TEXT("broken.vrpackage")), *Broken);
	IFileManager::Get().Copy(*(Drop / TEXT("other.zip")), *Other);

	// Setting the game state imports the drop folder before it returns: the row and the files are
	// checked directly, without running the queue.
	Brand()->InitGameState(Cast<AVornicViewerGameState>(Env->World.Get().GetWorld()->GetGameState()));
	TSharedPtr<FVRPackageMetaData> Row;
	ASSERT_TRUE(Env->Database()->GetVRPackage(Guid, Row, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Row->Category, EModelCategory::eVORNIC_DEMO);
	EXPECT_EQ(Row->ModelType, int32(EVRModelTypes::e_Package));
	EXPECT_TRUE(Row->bShowMain);
	EXPECT_TRUE(FPaths::FileExists(Root / TEXT("Packages") / Guid / TEXT("scene.vrsim")));
	EXPECT_TRUE(FPaths::FileExists(Root / TEXT("Packages") / Guid / TEXT("demoimg.jpg"))) << "a png source gets a jpg copy in its folder";
	IImageWrapperModule& Module = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	// A file that cannot be decoded as JPEG gives (0,0), so the size checks also prove the format
	// of the thumbnails.
	auto SizeOf = [&Module](const FString& Path) {
		TArray<uint8> Bytes;
		FFileHelper::LoadFileToArray(Bytes, *Path);
		TSharedPtr<IImageWrapper> Wrapper = Module.CreateImageWrapper(EImageFormat::JPEG);
		return Wrapper.IsValid() && Wrapper->SetCompressed(Bytes.GetData(), Bytes.Num()) ? FIntPoint(Wrapper->GetWidth(), Wrapper->GetHeight())
																						: FIntPoint(0, 0);
	};
	// The height follows the width: 244 x 1080 / 1920 is 137.25, cut to 137. The larger picture is
	// 1920 x 1080 scaled by two thirds.
	EXPECT_EQ(SizeOf(Root / TEXT("Thumbs/Thumbnail_demoimg.jpg")), FIntPoint(244, 137));
	EXPECT_EQ(SizeOf(Root / TEXT("Thumbs/demoimg.jpg")), FIntPoint(1280, 720));

	EXPECT_FALSE(FPaths::FileExists(Drop / TEXT("good.vrpackage")));
	EXPECT_TRUE(FPaths::FileExists(Drop / TEXT("broken.vrpackage"))) << "a package that was not imported is not lost";
	EXPECT_TRUE(FPaths::FileExists(Drop / TEXT("other.zip")));

	// Once only imported packages were in it, the folder goes.
	IFileManager::Get().Delete(*(Drop / TEXT("broken.vrpackage")));
	IFileManager::Get().Delete(*(Drop / TEXT("other.zip")));
	IFileManager::Get().Copy(*(Drop / TEXT("good.vrpackage")), *Good);
	// The same package is imported a second time while its row already exists. It still leaves the
	// drop folder, which is then empty and removed.
	Brand()->CopyDemoModels();
	EXPECT_FALSE(IFileManager::Get().DirectoryExists(*Drop));
	IFileManager::Get().DeleteDirectory(*(Root / TEXT("Packages") / Guid), false, true);
}
