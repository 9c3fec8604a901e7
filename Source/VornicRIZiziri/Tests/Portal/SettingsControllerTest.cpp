// The portal's settings controller against the settings database, the user settings ini, the console
// and the web service's stand-in: what an apply writes (and what an identical apply leaves alone),
// the frame-rate cap while the window is open, branding by its ID, pairing codes, the device
// attribute and enterprise key lists sent back by the window, and lists pushed again when the store
// changes under an open window.
#include "PortalTestWorld.h"

#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalSettingsController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "Internationalization/Internationalization.h"
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Misc/Base64.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/ConfigCacheIni.h"
#include "System/VornicDeviceGraphics.h"
#include "Tests/GameThreadPump.h"
#include "Tests/LogLines.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	class SettingsController : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			FSlateApplication::Create();
			// The records' default language is the running one, so applies do not rebuild the portal.
			FInternationalization::Get().SetCurrentCulture(TEXT("en"));
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			Database = FVornicDatabaseManager::Get();
			ASSERT_TRUE(Database && Database->IsDBInitialized());
			Portal = World->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Portal, nullptr);
			Settings = NewObject<UVornicNewPortalSettingsController>(Portal);
			Portal->SettingsController = Settings;
			Settings->Init(Portal);
			Root = Portal->GetOrCreateRootWidget();
			ASSERT_NE(Root, nullptr);
			Root->EnsureLayoutBuilt();
		}
		void TearDown() override
		{
			if (Settings)
			{
				Settings->Shutdown();
			}
			World.reset();
			FSlateApplication::Shutdown();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		// The requests the stand-in saw whose path starts with Prefix, as "METHOD path body".
		std::vector<std::string> Requests(const std::string& Prefix) const
		{
			std::vector<std::string> Out;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				if (Request.Target.rfind(Prefix, 0) == 0)
				{
					Out.push_back(Request.Method + " " + Request.Target + " " + Request.Body);
				}
			}
			return Out;
		}
		TArray<FDeviceAttribute> StoredAttributes() const
		{
			TArray<FDeviceAttribute> Out;
			Database->ListDeviceAttributes(Out);
			return Out;
		}
		TArray<FString> StoredKeyNames() const
		{
			TArray<FVRPackageEnterpriseKey> Keys;
			Database->ListEnterpriseKeys(Keys);
			TArray<FString> Names;
			for (const FVRPackageEnterpriseKey& Key : Keys)
			{
				Names.Add(Key.Name);
			}
			return Names;
		}
		int32 StoredInt(bool (FVornicDatabaseManager::*Read)(int32&)) const
		{
			int32 Value = -100;
			(Database->*Read)(Value);
			return Value;
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		FVornicDatabaseManager* Database = nullptr;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalSettingsController* Settings = nullptr;
		UVornicNewPortalDesktopRoot* Root = nullptr;
	};
}

TEST(SettingsRecords, DefaultsAndDeepCopies)
{
	const FVornicNewPortalGeneralSettings Fresh;
	EXPECT_EQ(Fresh.GraphicsLevel, 1);
	EXPECT_EQ(Fresh.SplatQuality, 2);
	EXPECT_TRUE(Fresh.bVRWalkEnabled);
	EXPECT_TRUE(Fresh.bGraphicsAutomatic);
	EXPECT_EQ(Fresh.AutomaticGraphicsLevel, 1);
	EXPECT_EQ(Fresh.CurrentMSAASamples + Fresh.BaseMSAASamples + Fresh.NextLaunchMSAASamples, 3);
	EXPECT_EQ(Fresh.UILanguage, TEXT("en"));
	EXPECT_FALSE(Fresh.bApplyBranding || Fresh.bShowFPS || Fresh.bTouchscreenEnabled || Fresh.bStereoscopicEnabled);
	EXPECT_EQ(Fresh.FpsPosition + Fresh.MobileShadow + Fresh.StereoscopicOutput + Fresh.StereoMirroredPanel, 0);
	EXPECT_TRUE(Fresh.DefaultMic.IsEmpty() && Fresh.BrandingId.IsEmpty() && Fresh.StereoscopicNote.IsEmpty());

	FVornicNewPortalGeneralSettings Source;
	Source.GraphicsLevel = 7;
	Source.BrandingId = TEXT("4271");
	FVornicNewPortalGeneralSettings Copy = Source;
	Source.BrandingId.Append(TEXT("9"));
	EXPECT_EQ(Copy.GraphicsLevel, 7);
	EXPECT_EQ(Copy.BrandingId, TEXT("4271"));
}

TEST_F(SettingsController, ApplyClampsAndWritesTheLevelsOnlyWhenTheyChange)
{
	FVornicNewPortalGeneralSettings Applied;
	Applied.GraphicsLevel = 9;
	Applied.SplatQuality = -4;
	Applied.FpsPosition = 9;
	Applied.MobileShadow = 5;
	Applied.bVRWalkEnabled = false;
	Applied.UILanguage = TEXT("EN");
	Root->OnGeneralSettingsApplied.Broadcast(Applied);

	EXPECT_EQ(StoredInt(&FVornicDatabaseManager::GetGraphicsSettings), 3);
	EXPECT_EQ(StoredInt(&FVornicDatabaseManager::GetSplatQuality), 0);
	EXPECT_EQ(StoredInt(&FVornicDatabaseManager::GetMobileShadowSettings), 2);
	EXPECT_FALSE(Database->GetVRWalkEnabled());
	int32 Corner = -1;
	ASSERT_TRUE(GConfig->GetInt(TEXT("VornicNewPortal"), TEXT("FpsPosition"), Corner, GGameUserSettingsIni));
	EXPECT_EQ(Corner, 3);
	// The running culture in another letter case: stored, and the portal is not rebuilt.
	EXPECT_EQ(Portal->RootWidget, Root);
	FRunSettings Row;
	ASSERT_TRUE(Database->Get_Settings(Row));
	EXPECT_EQ(Row.ui_language, TEXT("EN"));

	// The same record again: the levels were applied already and are not written a second time,
	// while the device flags are.
	Database->UpdateGraphicsSettings(1);
	Database->UpdateSplatQuality(2);
	Database->UpdateVRWalk(true);
	Root->OnGeneralSettingsApplied.Broadcast(Applied);
	EXPECT_EQ(StoredInt(&FVornicDatabaseManager::GetGraphicsSettings), 1);
	EXPECT_EQ(StoredInt(&FVornicDatabaseManager::GetSplatQuality), 2);
	EXPECT_FALSE(Database->GetVRWalkEnabled());
	EXPECT_EQ(Settings->LastGraphicsLevel, 3);
	EXPECT_EQ(Settings->LastSplatQuality, 0);
}

TEST_F(SettingsController, ADeviceGraphicsProviderOffersAutoAndTheAntiAliasingNote)
{
	// This platform has no presets: a provider given to the controller stands for one.
	UVornicDeviceGraphics* Provider = NewObject<UVornicDeviceGraphics>(World->GetGameInstance());
	Provider->Saved.ChosenLevel = -1;
	Provider->Saved.AutoLevel = 3;
	Provider->CurrentMSAA = 1;
	Settings->DeviceGraphicsProvider = Provider;
	Settings->ApplyGeneralSettingsToRoot();
	UVornicNewPortalDesktopSettings* Window = Root->SettingsOverlay;
	ASSERT_NE(Window, nullptr);
	Window->EnsureLayoutBuilt();
	const FVornicNewPortalGeneralSettings& Pushed = Window->GeneralSettings;
	EXPECT_TRUE(Pushed.bDeviceGraphicsAvailable);
	EXPECT_TRUE(Pushed.bGraphicsAutomatic);
	EXPECT_EQ(Pushed.AutomaticGraphicsLevel, 3);
	// Ultra's anti-aliasing needs 4 samples where the viewer runs with 1.
	EXPECT_EQ(Pushed.NextLaunchMSAASamples, 4);
	ASSERT_EQ(Window->GraphicsSegments->GetChildrenCount(), 5);
	EXPECT_EQ(Window->SelectedSegmentIndex(Window->GraphicsSegments), 0);
	// The viewer restarts itself here: the note says the next start applies it, beside the button.
	EXPECT_TRUE(Pushed.bCanRestartApp);
	EXPECT_EQ(Window->DeviceGraphicsAANote->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Window->DeviceGraphicsAANote->GetText().ToString(), TEXT("Anti-aliasing changes apply the next time the viewer starts."));
	EXPECT_EQ(Window->DeviceGraphicsRestartButton->GetVisibility(), ESlateVisibility::Visible);
	// Medium has no anti-aliasing: the viewer's one sample, so the note goes.
	Window->ClickSegment(Window->GraphicsSegments, 2);
	EXPECT_EQ(Window->DeviceGraphicsInfo->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_FALSE(Settings->bLastGraphicsAutomatic);

	Settings->DeviceGraphicsProvider.Reset();
	Settings->ApplyGeneralSettingsToRoot();
	EXPECT_FALSE(Window->GeneralSettings.bDeviceGraphicsAvailable);
	EXPECT_EQ(Window->GraphicsSegments->GetChildrenCount(), 4);
}

TEST_F(SettingsController, ARestartAsksThePlatformToRunTheViewerAgainOnceItHasShutDown)
{
	ResetEngineExitRequest();
	EXPECT_TRUE(Settings->HandleSettingChanged(TEXT("App.Restart"), TEXT("ignored")));
	FString Program;
	TArray<FString> Arguments;
	const bool bAsked = FPlatformMisc::GetRequestedRestart(Program, Arguments);
	const bool bExit = IsEngineExitRequested();
	// Withdrawn before anything is checked: the test program itself does not restart.
	ResetEngineExitRequest();
	EXPECT_TRUE(bAsked);
	EXPECT_TRUE(bExit) << "the engine shuts down first";
	EXPECT_EQ(Program, FString(FPlatformProcess::ExecutablePath()));
}

TEST_F(SettingsController, TheFrameRateCapOfAnApplyIsLiftedWhenTheWindowCloses)
{
	IConsoleVariable* MaxFPS = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"));
	ASSERT_NE(MaxFPS, nullptr);
	MaxFPS->Set(TEXT("90"));
	ASSERT_NE(Root->SettingsOverlay, nullptr);
	Root->OpenSettingsGeneral();
	Root->OnGeneralSettingsApplied.Broadcast(FVornicNewPortalGeneralSettings());
	Root->OnGeneralSettingsApplied.Broadcast(FVornicNewPortalGeneralSettings());
	EXPECT_EQ(FCString::Atoi(*MaxFPS->GetString()), 20) << TCHAR_TO_UTF8(*MaxFPS->GetString());
	Root->SettingsOverlay->Close();
	EXPECT_EQ(FCString::Atoi(*MaxFPS->GetString()), 90) << TCHAR_TO_UTF8(*MaxFPS->GetString());
	// A close without an apply in between leaves the cap alone.
	MaxFPS->Set(TEXT("45"));
	Root->OpenSettingsGeneral();
	Root->SettingsOverlay->Close();
	EXPECT_EQ(FCString::Atoi(*MaxFPS->GetString()), 45) << TCHAR_TO_UTF8(*MaxFPS->GetString());
	MaxFPS->Set(TEXT("0"));
}

TEST_F(SettingsController, BrandingIsFetchedByItsDigitsOnlyWhenAsked)
{
	// No logo address: nothing is fetched beyond the stand-in.
	Web.SetAnswer("POST", "/branding/display", 200, R"({"status":true,"org_code":4271,"key_expiration_date":"2099-01-01","branding_data":{}})");
	FVornicNewPortalGeneralSettings Applied;
	Applied.BrandingId = TEXT("\u0664\u0662 7-1");
	Root->OnGeneralSettingsApplied.Broadcast(Applied);
	EXPECT_FALSE(Settings->bBrandingFetchPending);

	Applied.BrandingId = TEXT("acme");
	Applied.bApplyBranding = true;
	Root->OnGeneralSettingsApplied.Broadcast(Applied);
	EXPECT_FALSE(Settings->bBrandingFetchPending);

	Applied.BrandingId = TEXT("\u0664\u0662 7-1");
	Root->OnGeneralSettingsApplied.Broadcast(Applied);
	EXPECT_TRUE(Settings->bBrandingFetchPending);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Requests("/branding/display").empty(); }));
	const std::vector<std::string> Sent = Requests("/branding/display");
	ASSERT_EQ(Sent.size(), 1u);
	EXPECT_NE(Sent[0].find("4271"), std::string::npos) << Sent[0];

	// A failure report shows the modal only for a fetch this page started.
	Settings->NotifyBrandingApplied();
	Settings->HandleBrandingFetchFailed(TEXT("E_000001"));
	EXPECT_FALSE(Settings->bBrandingFetchPending);
}

TEST_F(SettingsController, PairingSendsExactlyFourDigitsOrNothing)
{
	Web.SetAnswer("GET", "/device/display", 200, R"({"status":true,"data":[{"guid":"g-7","name":"Quest"},null]})");
	for (const TCHAR* Code : {TEXT("12a4"), TEXT(""), TEXT("123"), TEXT("12345"), TEXT(" 123")})
	{
		EXPECT_TRUE(Settings->HandleSettingChanged(TEXT("Pairing.Pair"), Code));
	}
	EXPECT_TRUE(Settings->HandleSettingChanged(TEXT("Pairing.Rename"), TEXT("no bar")));
	EXPECT_FALSE(Settings->HandleSettingChanged(TEXT("Pairing.Unknown"), TEXT("1")));

	const int32 PairedBefore = Root->SettingsOverlay ? Root->SettingsOverlay->PairSucceededCount : 0;
	EXPECT_TRUE(Settings->HandleSettingChanged(TEXT("Pairing.Pair"), TEXT("1234")));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Root->PairedDevices.IsEmpty(); }));
	const std::vector<std::string> Sent = Requests("/device/");
	ASSERT_GE(Sent.size(), 2u);
	EXPECT_EQ(Sent[0].rfind("POST /device/add ", 0), 0u) << Sent[0];
	EXPECT_NE(Sent[0].find("1234"), std::string::npos) << Sent[0];
	EXPECT_EQ(Requests("/device/add").size(), 1u);
	ASSERT_EQ(Root->PairedDevices.Num(), 1);
	EXPECT_EQ(Root->PairedDevices[0].DeviceId, TEXT("g-7"));
	EXPECT_EQ(Root->PairedDevices[0].Name, TEXT("Quest"));
	EXPECT_EQ(Root->PairedDevices[0].Detail, TEXT("Paired device"));
	EXPECT_TRUE(Root->PairedDevices[0].bIsHeadset);
	if (Root->SettingsOverlay)
	{
		EXPECT_EQ(Root->SettingsOverlay->PairSucceededCount, PairedBefore + 1);
	}

	Web.ClearRequests();
	Settings->HandleSettingChanged(TEXT("Pairing.Rename"), TEXT("g-7|Lab|Quest"));
	Settings->HandleSettingChanged(TEXT("Pairing.Remove"), TEXT("g-7"));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Requests("/device/display").size() >= 2; }));
	EXPECT_EQ(Requests("/device/update/").size(), 1u);
	EXPECT_EQ(Requests("/device/update/g-7").size(), 1u);
	EXPECT_NE(Requests("/device/update/")[0].find("Lab|Quest"), std::string::npos);
	EXPECT_EQ(Requests("/device/delete/g-7").size(), 1u);
}

TEST_F(SettingsController, DeviceAttributesAreOneRowPerNameAndAStaleListDeletesNothingNew)
{
	for (const FDeviceAttribute& Attribute : StoredAttributes())
	{
		Database->RemoveDeviceAttributeValue(Attribute.Name);
	}
	Database->SetDeviceAttributeValue(TEXT("color"), TEXT("blue"));
	Database->SetDeviceAttributeValue(TEXT("floor"), TEXT("3"));
	Settings->ApplyDeviceAttributesToRoot();
	ASSERT_EQ(Root->DeviceAttributes.Num(), 2);

	// Added by a script after the page was shown: the page's list does not know it.
	Database->SetDeviceAttributeValue(TEXT("room"), TEXT("B2"));
	// Two rows of one name in different letter cases are one attribute: the later row wins. The
	// list reaches no log line.
	const VornicTests::FLogLines Log;
	Root->OnDeviceAttributesApplied.Broadcast({{0, TEXT("color"), TEXT("green-41")}, {0, TEXT("Color"), TEXT("red-7")}, {0, TEXT(""), TEXT("ignored")}});
	EXPECT_FALSE(Log.Contains(TEXT("green-41")) || Log.Contains(TEXT("red-7")));

	TArray<FDeviceAttribute> Stored = StoredAttributes();
	Stored.Sort([](const FDeviceAttribute& A, const FDeviceAttribute& B) { return A.Name.Compare(B.Name, ESearchCase::IgnoreCase) < 0; });
	ASSERT_EQ(Stored.Num(), 2);
	EXPECT_EQ(Stored[0].Name, TEXT("Color"));
	EXPECT_EQ(Stored[0].Value, TEXT("red-7"));
	EXPECT_EQ(Stored[1].Name, TEXT("room"));
	// The stored list was pushed back.
	EXPECT_EQ(Root->DeviceAttributes.Num(), 2);
}

TEST_F(SettingsController, EnterpriseKeysFollowTheListAndNeverReachTheLog)
{
	TArray<FVRPackageEnterpriseKey> Existing;
	Database->ListEnterpriseKeys(Existing);
	for (const FVRPackageEnterpriseKey& Key : Existing)
	{
		Database->DeleteEnterpriseKey(Key.Id);
	}
	const VornicTests::FLogLines Log;
	ASSERT_TRUE(Database->AddEnterpriseKey(TEXT("alpha"), TEXT("s3cr3t-alpha")));
	Settings->ApplyEnterpriseKeysToRoot();
	ASSERT_EQ(Root->EnterpriseKeys.Num(), 1);
	const int32 AlphaId = Root->EnterpriseKeys[0].Id;
	// A key that arrived through a link after the page was shown.
	ASSERT_TRUE(Database->AddEnterpriseKey(TEXT("linked"), TEXT("s3cr3t-link")));

	Root->OnEnterpriseKeysApplied.Broadcast({{AlphaId, TEXT("alpha2"), TEXT("s3cr3t-alpha")}, {0, TEXT(" beta "), TEXT(" s3cr3t-beta ")}, {0, TEXT("half"), TEXT("")}});
	TArray<FString> Names = StoredKeyNames();
	Names.Sort();
	EXPECT_EQ(Names, (TArray<FString>{TEXT("alpha2"), TEXT("beta"), TEXT("linked")}));
	EXPECT_EQ(Root->EnterpriseKeys.Num(), 3);

	// Everything removed on the page: the keys it showed go, nothing else.
	Database->AddEnterpriseKey(TEXT("late"), TEXT("s3cr3t-late"));
	Root->OnEnterpriseKeysApplied.Broadcast({});
	EXPECT_EQ(StoredKeyNames(), (TArray<FString>{TEXT("late")}));
	for (const TCHAR* Secret : {TEXT("s3cr3t-alpha"), TEXT("s3cr3t-beta"), TEXT("s3cr3t-link"), TEXT("s3cr3t-late")})
	{
		EXPECT_FALSE(Log.Contains(Secret)) << TCHAR_TO_UTF8(Secret);
	}
}

TEST_F(SettingsController, AnotherInterfaceLanguageRebuildsThePortalInThatScriptsFonts)
{
	FVornicNewPortalStyle::SetUIFontSuffix(FString());
	FVornicNewPortalGeneralSettings Applied;
	Applied.UILanguage = TEXT("ru");
	Root->OnGeneralSettingsApplied.Broadcast(Applied);
	EXPECT_NE(Portal->RootWidget, Root);
	EXPECT_EQ(FVornicNewPortalStyle::GetUIFontSuffix(), TEXT("Cyrillic"));

	Applied.UILanguage = TEXT("en");
	Portal->RootWidget->OnGeneralSettingsApplied.Broadcast(Applied);
	EXPECT_EQ(FVornicNewPortalStyle::GetUIFontSuffix(), TEXT(""));
}

TEST_F(SettingsController, AKeyStoredByALinkAndAnAttributeSetByAScriptShowOnTheOpenSettingsPages)
{
	TArray<FVRPackageEnterpriseKey> Existing;
	Database->ListEnterpriseKeys(Existing);
	for (const FVRPackageEnterpriseKey& Key : Existing)
	{
		Database->DeleteEnterpriseKey(Key.Id);
	}
	for (const FDeviceAttribute& Attribute : StoredAttributes())
	{
		Database->RemoveDeviceAttributeValue(Attribute.Name);
	}
	UVornicNewPortalDesktopSettings* Window = Root->SettingsOverlay;
	ASSERT_NE(Window, nullptr);
	Window->EnsureLayoutBuilt();
	Window->Open(EVornicNewPortalSettingsCategory::DeviceAttributes);
	Settings->ApplyEnterpriseKeysToRoot();
	Settings->ApplyDeviceAttributesToRoot();
	ASSERT_EQ(Window->EnterpriseKeys.Num(), 0);

	// The user accepted the link's prompt: the key is stored, and the open page lists it.
	const FString Link = FString::Printf(TEXT("vornic://enterprise_key.add?name=%s&key_secret=%s"), *FBase64::Encode(TEXT("Plant A")), *FBase64::Encode(TEXT("s3cr3t")));
	ASSERT_TRUE(UVornicURLProtocolsManager::ApplyEnterpriseKeyLink(Link).bSuccess);
	auto Listed = [](const TArray<UEditableTextBox*>& Fields, const TCHAR* Text) {
		return Fields.ContainsByPredicate([Text](const UEditableTextBox* Field) { return Field && Field->GetText().ToString() == Text; });
	};
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Listed(Window->KeyNameInputs, TEXT("Plant A")); }, 5.0));
	ASSERT_EQ(Window->EnterpriseKeys.Num(), 1);
	const int32 Row = Window->KeyNameInputs.IndexOfByPredicate([](const UEditableTextBox* Field) { return Field->GetText().ToString() == TEXT("Plant A"); });
	ASSERT_TRUE(Window->KeySecretInputs.IsValidIndex(Row));
	EXPECT_TRUE(Window->KeySecretInputs[Row]->IsPassword) << "the secret is shown masked";

	// A scene script sets an attribute; the page follows too.
	UVornicLuaManager* Lua = NewObject<UVornicLuaManager>(World->GetGameInstance());
	Lua->SetDeviceAttribute(TEXT("site"), TEXT("North"));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Listed(Window->AttrNameInputs, TEXT("site")); }, 5.0));
	EXPECT_TRUE(Listed(Window->AttrValueInputs, TEXT("North")));
	// Removing the pushed row on the page deletes it: the page's list is the one last pushed.
	Root->OnDeviceAttributesApplied.Broadcast({});
	EXPECT_TRUE(StoredAttributes().IsEmpty());
}
