// The connect-to-computer modal's address completion and PIN entry, and the URL launcher's link.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"

#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "HAL/PlatformApplicationMisc.h"
#include "PortalScreenFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(LibraryConnectModal, ThePinIsFourAsciiDigitsWhateverSurroundsThem)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bValid;
		const TCHAR* Pin;
	};
	const FCase Cases[] = {
		{TEXT("1 2-3 4"), true, TEXT("1234")},
		{TEXT("123"), false, TEXT("123")},
		{TEXT("12345"), false, TEXT("12345")},
		// Arabic-Indic digits are not ASCII digits.
		{TEXT("\u0661\u0662\u0663\u0664"), false, TEXT("")},
		{TEXT(""), false, TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		FString Pin;
		EXPECT_EQ(UVornicNewPortalDesktopConnectModal::ExtractPin(Case.Text, Pin), Case.bValid) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Pin, Case.Pin) << TCHAR_TO_UTF8(Case.Text);
	}

	UVornicNewPortalDesktopConnectModal* Modal = NewObject<UVornicNewPortalDesktopConnectModal>();
	TArray<FString> Sent;
	Modal->OnPin.AddLambda([&Sent](const FString& Pin) { Sent.Add(Pin); });
	Modal->PinFieldText = TEXT("123");
	Modal->SubmitPin();
	EXPECT_TRUE(Sent.IsEmpty());
	EXPECT_EQ(Modal->PinError, TEXT("Enter the 4 digits of the PIN."));
	Modal->PinFieldText = TEXT("1 2-3 4");
	Modal->SubmitPin();
	EXPECT_EQ(Sent, TArray<FString>({TEXT("1234")}));
}

TEST(LibraryConnectModal, TheShortenedFieldIsCompletedWithTheNetworkPrefixOnce)
{
	const FString Prefix = TEXT("192.168.0.");
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("151:8080"), Prefix, true), TEXT("192.168.0.151:8080"));
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("  151:8080 "), Prefix, true), TEXT("192.168.0.151:8080"));
	// A whole address, or one with a scheme, goes as typed; outside prefix mode everything does.
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("10.0.0.7:8080"), Prefix, true), TEXT("10.0.0.7:8080"));
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("http://151:8080"), Prefix, true), TEXT("http://151:8080"));
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("151:8080"), Prefix, false), TEXT("151:8080"));

	EXPECT_TRUE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(FString(), Prefix));
	EXPECT_TRUE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(TEXT("192.168.0.151:8080"), Prefix));
	EXPECT_FALSE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(TEXT("10.0.0.7"), Prefix));
	EXPECT_FALSE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(TEXT("192.168.0.1"), FString()));

	UVornicNewPortalDesktopConnectModal* Modal = NewObject<UVornicNewPortalDesktopConnectModal>();
	Modal->NetworkPrefix = Prefix;
	Modal->SetAddress(TEXT("192.168.0.151:8080"));
	EXPECT_TRUE(Modal->bPrefixMode);
	EXPECT_EQ(Modal->AddressFieldText, TEXT("151:8080"));
	FString Raised;
	Modal->OnConnect.AddLambda([&Raised](const FString& Address) { Raised = Address; });
	Modal->SubmitAddress();
	EXPECT_EQ(Raised, TEXT("192.168.0.151:8080"));
}

namespace
{
	class LibraryUrlLauncher : public VornicNewPortalTests::FPortalScreenTest
	{
	};
}

TEST_F(LibraryUrlLauncher, ALinkIsLaunchedTrimmedOnEnterAndABlankOneOrAFocusLossIsIgnored)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopUrlLauncherModal* Modal = Root->UrlLauncher;
	ASSERT_NE(Modal, nullptr);
	TArray<FString> Launched;
	Modal->OnLaunchUrl.AddLambda([&Launched](const FString& Url) { Launched.Add(Url); });
	Modal->Open();
	ASSERT_NE(Modal->UrlInput, nullptr);
	Modal->UrlInput->SetText(FText::FromString(TEXT("   ")));
	Modal->HandleUrlCommitted(Modal->UrlInput->GetText(), ETextCommit::OnEnter);
	Modal->Launch();
	EXPECT_TRUE(Launched.IsEmpty());
	EXPECT_TRUE(Modal->IsOpen());
	Modal->UrlInput->SetText(FText::FromString(TEXT("  https://example.com/p.vrpackage  ")));
	Modal->HandleUrlCommitted(Modal->UrlInput->GetText(), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Launched.IsEmpty());
	Modal->HandleUrlCommitted(Modal->UrlInput->GetText(), ETextCommit::OnEnter);
	EXPECT_EQ(Launched, TArray<FString>({TEXT("https://example.com/p.vrpackage")}));
	EXPECT_FALSE(Modal->IsOpen());
	// Reopening empties the field.
	Modal->Open();
	EXPECT_TRUE(Modal->GetUrlText().IsEmpty());
}

TEST_F(LibraryUrlLauncher, PasteReplacesTheFieldAndScanningClosesFirst)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopUrlLauncherModal* Modal = Root->UrlLauncher;
	Modal->Open();
	Modal->UrlInput->SetText(FText::FromString(TEXT("old")));
	FPlatformApplicationMisc::ClipboardCopy(TEXT("  vornic://open?x=1 \n"));
	Modal->PasteFromClipboard();
	EXPECT_EQ(Modal->GetUrlText(), TEXT("vornic://open?x=1"));
	FPlatformApplicationMisc::ClipboardCopy(TEXT(""));
	Modal->PasteFromClipboard();
	EXPECT_TRUE(Modal->GetUrlText().IsEmpty());

	Modal->SetQrScanAvailable(false);
	EXPECT_EQ(Modal->ScanQrBtn->GetVisibility(), ESlateVisibility::Collapsed);
	Modal->SetQrScanAvailable(true);
	EXPECT_EQ(Modal->ScanQrBtn->GetVisibility(), ESlateVisibility::Visible);
	bool bOpenWhenAsked = true;
	Modal->OnScanQr.AddLambda([&bOpenWhenAsked, Modal]() { bOpenWhenAsked = Modal->IsOpen(); });
	Modal->RequestScan();
	EXPECT_FALSE(bOpenWhenAsked);
}
