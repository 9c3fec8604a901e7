// The launch controller's side of a package shared by a computer nearby, against a stand-in of the
// sharing computer: the dialog opens without connecting, a bad address sends nothing, a share
// that asks for a PIN shows the PIN page and its tries-left texts, answers of an attempt that was
// closed or followed by another are dropped, a computer-address link opens the dialog and
// connects, and the record's computer name and size texts.
#include "PortalTestWorld.h"

#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLaunchController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "System/VornicLocalPackage.h"
#include "Tests/GameThreadPump.h"
#include "Tests/LogLines.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
	class PortalLocalPackage : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			Portal = World->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Portal, nullptr);
			Launch = Cast<UVornicNewPortalLaunchController>(Portal->LaunchController);
			ASSERT_NE(Launch, nullptr);
			Root = Portal->GetOrCreateRoot();
			ASSERT_NE(Root, nullptr);
			Root->EnsureLayoutBuilt();
			Modal = Root->ConnectModal;
			ASSERT_NE(Modal, nullptr);
			Address = FString::Printf(TEXT("127.0.0.1:%d"), int32(Computer.Port()));
			VornicLocalPackage::SetSessionToken(Address, FString());
		}
		void TearDown() override
		{
			VornicLocalPackage::SetSessionToken(Address, FString());
			World.reset();
		}
		int32 InfoRequests() const
		{
			int32 Count = 0;
			for (const VornicTest::FWebServiceRequest& Request : Computer.Requests())
			{
				Count += Request.Target == "/info.json" ? 1 : 0;
			}
			return Count;
		}
		void Settle() { VornicTests::PumpUntil([] { return false; }, 0.5); }

		VornicTest::FWebServiceStandIn Computer;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalLaunchController* Launch = nullptr;
		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopConnectModal* Modal = nullptr;
		FString Address;
	};
}

TEST(LocalPackageRecord, ComputerNamesSizesAndPinTexts)
{
	FVornicLocalPackageInfo Info;
	Info.Address = TEXT("192.168.0.151:8080");
	EXPECT_EQ(Info.GetComputerName(), TEXT("192.168.0.151"));
	Info.Address = TEXT("studio");
	EXPECT_EQ(Info.GetComputerName(), TEXT("studio"));
	Info.Computer = TEXT("Design PC");
	EXPECT_EQ(Info.GetComputerName(), TEXT("Design PC"));
	Info.Size = 1572864;
	EXPECT_EQ(Info.GetSizeMB(), TEXT("1.5"));
	Info.Size = -5;
	EXPECT_EQ(Info.GetSizeMB(), TEXT("0.0"));

	EXPECT_EQ(UVornicNewPortalLaunchController::WrongPinMessage(3), TEXT("Wrong PIN. 3 tries left."));
	EXPECT_EQ(UVornicNewPortalLaunchController::WrongPinMessage(2), TEXT("Wrong PIN. 2 tries left."));
	EXPECT_EQ(UVornicNewPortalLaunchController::WrongPinMessage(1), TEXT("Wrong PIN. 1 try left before this device is blocked."));
	EXPECT_EQ(UVornicNewPortalLaunchController::WrongPinMessage(0), TEXT("Wrong PIN."));
}

TEST_F(PortalLocalPackage, TheDialogOpensBadAddressesSendNothingAndAPinShareAsksForIt)
{
	// From the portal: the dialog, no connection.
	Root->OnConnectComputerRequested.Broadcast();
	EXPECT_TRUE(Modal->IsOpen());
	EXPECT_EQ(InfoRequests(), 0);

	// An address that does not parse stays on the address page; nothing is sent.
	const int32 Before = Launch->ConnectGeneration;
	Launch->ConnectLocalPackage(TEXT("not an address!"));
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Connect);
	EXPECT_EQ(Launch->ConnectGeneration, Before);
	Settle();
	EXPECT_EQ(InfoRequests(), 0);

	// A share that asks for a PIN: the PIN page; a wrong PIN says how many tries are left.
	Computer.SetAnswer("GET", "/info.json", 200, R"({"app":"Vornic Tessary","version":1,"title":"Pump","computer":"Studio","requires_pin":true})");
	Computer.SetAnswer("POST", "/auth", 401, R"({"tries_left":3})");
	Launch->ConnectLocalPackage(Address);
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Connecting);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Modal->GetPage() != EVornicConnectPage::Connecting; }, 10.0));
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Pin);
	EXPECT_EQ(Launch->CurrentLocalPackage.Title, TEXT("Pump"));
	const VornicTests::FLogLines Log;
	Launch->HandleLocalPackagePin(TEXT("8642"));
	Settle();
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Pin);
	// The PIN went to the computer, and nowhere into the log.
	const auto Sent = Computer.Requests();
	EXPECT_TRUE(std::any_of(Sent.begin(), Sent.end(), [](const VornicTest::FWebServiceRequest& Request) { return Request.Body.find("8642") != std::string::npos; }));
	EXPECT_FALSE(Log.Contains(TEXT("8642")));
}

TEST_F(PortalLocalPackage, AnswersOfAClosedAttemptAreDropped)
{
	Computer.SetAnswer("GET", "/info.json", 200, R"({"app":"Vornic Tessary","version":1,"title":"Pump"})");
	Launch->ShowLocalPackage(Address, true);
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Connecting);
	Modal->Close();
	Settle();
	EXPECT_TRUE(Launch->CurrentLocalPackage.Title.IsEmpty()) << "the answer came after the dialog closed";

	// A new attempt shows what it finds.
	Launch->ShowLocalPackage(Address, true);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Modal->GetPage() != EVornicConnectPage::Connecting; }, 10.0));
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Found);
	EXPECT_EQ(Launch->CurrentLocalPackage.Title, TEXT("Pump"));
}

TEST_F(PortalLocalPackage, OnlyTheLastOfTwoAttemptsInARowIsShown)
{
	Computer.SetAnswer("GET", "/info.json", 200, R"({"app":"Vornic Tessary","version":1,"title":"Pump"})");
	Launch->ShowLocalPackage(FString(), false);
	Launch->ConnectLocalPackage(Address);
	// The second attempt goes to a port nobody listens on, while the first is still on its way.
	Launch->ConnectLocalPackage(TEXT("127.0.0.1:1"));
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Modal->GetPage() != EVornicConnectPage::Connecting && InfoRequests() > 0; }, 10.0));
	Settle();
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Unreachable);
	EXPECT_TRUE(Launch->CurrentLocalPackage.Title.IsEmpty()) << "the first attempt's answer was shown";
}

TEST_F(PortalLocalPackage, AComputerAddressLinkOpensTheDialogThroughTheControllerAndConnects)
{
	Computer.SetAnswer("GET", "/info.json", 200, R"({"app":"Vornic Tessary","version":1,"title":"Pump","computer":"Studio"})");
	UVornicURLProtocolsManager* Links = World->GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	ASSERT_NE(Links, nullptr);
	Portal->RootWidget = Root;
	const int32 Before = Launch->ConnectGeneration;
	EXPECT_TRUE(Links->HandleURL(TEXT("http://") + Address + TEXT("/")).bSuccess);
	// Opened as the portal opens it (a new attempt), then connected at once (another).
	EXPECT_EQ(Launch->ConnectGeneration, Before + 2);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Modal->GetPage() != EVornicConnectPage::Connecting; }, 10.0));
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Found);
	EXPECT_EQ(Launch->CurrentLocalPackage.Title, TEXT("Pump"));
}

TEST_F(PortalLocalPackage, OpeningTheLinkLauncherAsksAgainWhetherCodesCanBeScanned)
{
	// A stale answer (the scanner went away since): the link launcher's opening asks the controller.
	Root->SetQrScanAvailable(true);
	ASSERT_TRUE(Root->bQrScanAvailable);
	ASSERT_NE(Root->Toolbar, nullptr);
	Root->Toolbar->OnLaunchLinkClicked.Broadcast();
	EXPECT_EQ(Root->bQrScanAvailable, UVornicNewPortalLaunchController::IsQrScanSupported());
	EXPECT_FALSE(Root->bQrScanAvailable) << "this machine has no code scanner";
}
