// Sign-in through the online identity against the web service's stand-in and a local prosody, with
// slixmpp clients playing the web service's chat account ("svc") and a stranger ("mallory"): the
// e-mail and key sign-ins and their completion (organisations, the dynamic-attributes token), the
// chat notice, failures shown where they belong, and the sessions that end on their own (token
// rejected, the account signed in elsewhere), with no secret in the log.
#include "PortalTestWorld.h"

#include "Collab/VornicCollabManager.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAuthController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Modules/ModuleManager.h"
#include "OnlineIdentityVornic.h"
#include "OnlineSubsystem.h"
#include "OnlineSubsystemModule.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "SilentPort.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicRIZiziriTypes.h"
#include "Tests/XmppTestPeer.h"
#include "Tests/XmppTestServer.h"
#include "VornicXMPPManager.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using VornicXmppTests::FXmppTestPeer;
using VornicXmppTests::FXmppTestServer;

namespace
{
	const std::string SignInPeerScript = std::string(VORNIC_SOURCE_DIR) + "/Tests/Fixtures/Xmpp/xmpp_peer.py";

	// Every log line written while it lives.
	class FSignInLog : public FOutputDevice
	{
	public:
		FSignInLog() { GLog->AddOutputDevice(this); }
		~FSignInLog() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			All += Message;
			All += TEXT("\n");
		}
		bool Contains(const TCHAR* Text)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return All.Contains(Text, ESearchCase::CaseSensitive);
		}

	private:
		std::mutex Mutex;
		FString All;
	};

	std::string QuoteJson(const FString& Text)
	{
		const FString Escaped = Text.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("\""), TEXT("\\\""));
		return std::string("\"") + TCHAR_TO_UTF8(*Escaped) + "\"";
	}

	class SignIn : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			if (!FXmppTestServer::IsAvailable() || !FXmppTestPeer::IsAvailable())
			{
				return;
			}
			Chat = std::make_unique<FXmppTestServer>();
			bool bUp = Chat->Start();
			for (const char* User : {"u-1", "svc", "mallory"})
			{
				bUp = bUp && Chat->Register(User, std::string(User) + "-pw");
			}
			if (!bUp)
			{
				Chat.reset();
			}
		}
		static void TearDownTestSuite() { Chat.reset(); }

		void SetUp() override
		{
			if (!Chat)
			{
				GTEST_SKIP() << "prosody or slixmpp is not available";
			}
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			const std::string Account = R"("access_token":"tok-secret-1","jabber_user":"u-1@localhost","jabber_password":"u-1-pw"})";
			Web.SetAnswer("POST", "/user/v4/login", 200, R"({"status":true,"user_guid":"u-1",)" + Account);
			Web.SetAnswer("POST", "/user/key/login", 200, R"({"status":true,"user_guid":"u-1",)" + Account);
			Web.SetAnswer("GET", "/user/display", 200, R"({"status":true,"data":{"guid":"u-1","name":"Ann","email":"ann@example.com","thumbnail":"t/face.jpg","thumb_guid":"face"}})");
			Web.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
			Configure(Chat->GetPort());
			ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("OnlineSubsystemVornic")), nullptr);
			FOnlineSubsystemModule::Get().ReloadDefaultSubsystem();
			ASSERT_NE(IOnlineSubsystem::Get(), nullptr);
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			// The game instance has read its configuration meanwhile.
			Configure(Chat->GetPort());
			Login = World->GetGameInstance()->GetLoginManager();
			UI = World->GetGameInstance()->GetUIManager();
			Portal = World->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Login, nullptr);
			Login->OnVornicLogin.AddLambda([this](bool bSuccess) { Logins.Add(bSuccess); });
			Login->OnVornicLogout.AddLambda([this] { ++Logouts; });
			Login->OnCollabReachableChanged.AddLambda([this](bool bReachable) { Reachable.Add(bReachable); });
		}

		void TearDown() override
		{
			if (!Chat)
			{
				return;
			}
			Peers.clear();
			FVornicXMPPManager::Get()->Shutdown();
			Pump([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }, 5.0);
			World.reset();
			FOnlineSubsystemModule::Get().ShutdownOnlineSubsystem();
			// The tests after these find no online services, as the program started.
			for (const TCHAR* Key : {TEXT("bEnabled"), TEXT("XmppServerHost"), TEXT("XmppServerPort"), TEXT("LobbyServiceAccount")})
			{
				GConfig->RemoveKey(TEXT("OnlineSubsystemVornic"), Key, GEngineIni);
			}
			GConfig->RemoveKey(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), GEngineIni);
			GConfig->RemoveKey(TEXT("XMPP"), TEXT("CAFile"), GEngineIni);
			FOnlineSubsystemModule::Get().ReloadDefaultSubsystem();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		static void Configure(int32 Port)
		{
			if (GConfig == nullptr)
			{
				FConfigCacheIni::InitializeConfigSystem();
			}
			GConfig->SetString(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("Vornic"), GEngineIni);
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"), GEngineIni);
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT("127.0.0.1"), GEngineIni);
			GConfig->SetInt(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), Port, GEngineIni);
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("LobbyServiceAccount"), TEXT("svc"), GEngineIni);
			GConfig->SetString(TEXT("XMPP"), TEXT("CAFile"), UTF8_TO_TCHAR(Chat->GetCertificate().c_str()), GEngineIni);
		}

		// Frames of the world (the game-thread queue, the core ticker with the online services, the
		// timers) until Done holds.
		bool Pump(const std::function<bool()>& Done, double Seconds = 15.0)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				if (World)
				{
					World->Get().Tick(0.01f);
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
			return true;
		}
		void Settle(double Seconds = 0.3) { Pump([] { return false; }, Seconds); }

		// Every key beginning "K-bob" signs in to Bob's account, whose record its token reads.
		void AnswerBobsKeys()
		{
			Web.SetAnswerWhenBodyHas("POST", "/user/key/login", "K-bob", 200,
				R"({"status":true,"user_guid":"u-m","access_token":"tok-bob","jabber_user":"mallory@localhost","jabber_password":"mallory-pw"})");
			Web.SetAnswerWhenHeaderHas("GET", "/user/display", "Authorization", "tok-bob", 200,
				R"({"status":true,"data":{"guid":"u-m","name":"Bob","email":"bob@example.com"}})");
		}

		// The portal's own start, without a launch's key.
		void StartThePortal()
		{
			FCommandLine::Set(TEXT(""));
			World->GetGameInstance()->StartGameInstance();
			Settle();
		}

		bool SignInWithPassword()
		{
			Login->Login(TEXT("ann@example.com"), TEXT("clear-pass-1"), true);
			return Pump([this] { return Logins.Num() > 0; });
		}

		int32 RequestsTo(const std::string& Target) const
		{
			int32 Count = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				Count += Request.Target == Target ? 1 : 0;
			}
			return Count;
		}

		// The texts of the open message boxes, as "title|message".
		TArray<FString> Boxes() const
		{
			TArray<FString> Out;
			for (const FGuid& Guid : UI->GetMessageBoxGuids())
			{
				if (const UVornicNewPortalDesktopConfirmModal* Modal = UI->GetMessageModal(Guid))
				{
					Out.Add(Modal->GetTitleText() + TEXT("|") + Modal->GetMessageText());
				}
			}
			return Out;
		}
		static FString Box(const TCHAR* Title, const TCHAR* Text)
		{
			return UVornicNewPortalController::LocalizedMessage(Title) + TEXT("|") + UVornicNewPortalController::LocalizedMessage(Text);
		}

		FXmppTestPeer& Peer(const std::string& User)
		{
			Peers.push_back(std::make_unique<FXmppTestPeer>(SignInPeerScript, User + "@localhost", User + "-pw", Chat->GetPort(), Chat->GetCertificate()));
			EXPECT_TRUE(Peers.back()->IsReady()) << User;
			return *Peers.back();
		}
		void SendDeviceLogin(FXmppTestPeer& From, const FString& DeviceId, const FString& DeviceType, const FString& Source)
		{
			const FString Body = FString::Printf(TEXT("{\"queue_type\":\"user_logged_in\",\"device_id\":\"%s\",\"device_type\":\"%s\",\"source\":\"%s\"}"),
				*DeviceId, *DeviceType, *Source);
			From.Send("{\"op\":\"chat\",\"to\":\"u-1@localhost\",\"body\":" + QuoteJson(Body) + "}");
		}

		static std::unique_ptr<FXmppTestServer> Chat;
		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		std::vector<std::unique_ptr<FXmppTestPeer>> Peers;
		UVornicLoginManager* Login = nullptr;
		UVornicUIManager* UI = nullptr;
		UVornicNewPortalController* Portal = nullptr;
		TArray<bool> Logins;
		TArray<bool> Reachable;
		int32 Logouts = 0;
	};
	std::unique_ptr<FXmppTestServer> SignIn::Chat;
}

TEST_F(SignIn, ThePasswordSignInCompletesWithTheIdentitysRecordAndNoSecretInTheLog)
{
	FSignInLog Log;
	ASSERT_TRUE(SignInWithPassword());
	Settle();
	EXPECT_EQ(Logins, TArray<bool>({true}));
	EXPECT_TRUE(Login->IsLoggedIn());
	EXPECT_TRUE(Login->IsLoggedInLowLevel());
	EXPECT_EQ(Login->GetLoginType(), TEXT("Normal"));
	EXPECT_EQ(Login->GetUserGuid(), TEXT("u-1"));
	// The record is the identity's own, refreshed: its photo path is rebuilt from its identifier.
	ASSERT_TRUE(Login->GetUserInfo().IsValid());
	EXPECT_EQ(Login->GetUserDisplayName(), TEXT("Ann"));
	EXPECT_EQ(Login->GetUserInfo()->Thumbnail, TEXT("t/face.jpg"));
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = IOnlineSubsystem::Get()->GetIdentityInterface();
	const TSharedPtr<FUserOnlineAccount> Account = Identity->GetUserAccount(*Identity->GetUniquePlayerId(0));
	ASSERT_TRUE(Account.IsValid());
	EXPECT_EQ(StaticCastSharedPtr<FUserOnlineAccountVornic>(Account)->UserInfo, Login->GetUserInfo());
	EXPECT_EQ(Login->GetDynamicAttributesServerToken(), TEXT("dyn-tok"));
	EXPECT_EQ(RequestsTo("/lms/user/organizations/display"), 1);
	EXPECT_TRUE(Reachable.IsEmpty());
	EXPECT_TRUE(Boxes().IsEmpty());
	EXPECT_FALSE(Log.Contains(TEXT("clear-pass-1")));
	EXPECT_FALSE(Log.Contains(TEXT("tok-secret-1")));

	// Signed in, entering the portal starts nothing.
	Web.ClearRequests();
	UI->SetUIMode(EUIMode::eSCENE);
	UI->SetUIMode(EUIMode::ePORTAL);
	Settle();
	EXPECT_EQ(RequestsTo("/user/v4/login"), 0);
	EXPECT_EQ(UI->NumLoadings(), 0);

	Login->Logout(false);
	ASSERT_TRUE(Pump([this] { return Logouts == 1; }));
	EXPECT_FALSE(Login->IsLoggedIn());
	EXPECT_TRUE(Login->GetLoginType().IsEmpty());
	EXPECT_TRUE(Login->GetDynamicAttributesServerToken().IsEmpty());
}

TEST_F(SignIn, TheSignInFormAndTheSignInAfterRegisteringKeepTheUserSignedInOnlyWhenTheBoxIsTicked)
{
	UVornicNewPortalAuthController* Auth = Cast<UVornicNewPortalAuthController>(Portal->AuthController);
	ASSERT_NE(Auth, nullptr);
	UVornicNewPortalDesktopRoot* Root = Portal->GetOrCreateRoot();
	ASSERT_NE(Root, nullptr);
	Root->EnsureLayoutBuilt();
	UVornicNewPortalDesktopAuthModal* Modal = Root->AuthModal;
	ASSERT_TRUE(Modal && Modal->SignInPassword && Modal->SignUpName && Modal->SignUpPassword && Modal->SignUpConfirm);
	UVornicPartyManager* Party = World->GetGameInstance()->GetSubsystem<UVornicPartyManager>();
	ASSERT_NE(Party, nullptr);
	Web.SetAnswer("POST", "/user/v1/register", 200, R"({"status":true,"message":"Registered"})");
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = IOnlineSubsystem::Get()->GetIdentityInterface();
	ASSERT_TRUE(Identity.IsValid());
	FOnlineIdentityVornic* Vornic = StaticCastSharedPtr<FOnlineIdentityVornic>(Identity).Get();

	// A new account waited for by a scheduled session signs in at once after registering.
	struct FCase
	{
		bool bRegister;
		bool bBoxTicked;
	};
	for (const FCase Case : {FCase{false, false}, FCase{true, false}, FCase{true, true}})
	{
		const int32 Before = Logins.Num();
		Modal->bKeepLoggedIn = Case.bBoxTicked;
		if (Case.bRegister)
		{
			Party->PendingScheduledSessionId = TEXT("session-7");
			Modal->SignUpName->SetText(FText::FromString(TEXT("Ann")));
			Modal->SignUpPassword->SetText(FText::FromString(TEXT("clear-pass-1")));
			Modal->SignUpConfirm->SetText(FText::FromString(TEXT("clear-pass-1")));
			Modal->bAgreedToTerms = true;
			Auth->HandleSignUp(TEXT("ann@example.com"));
		}
		else
		{
			Modal->SignInPassword->SetText(FText::FromString(TEXT("clear-pass-1")));
			Auth->HandleSignIn(TEXT("ann@example.com"));
		}
		ASSERT_TRUE(Pump([&] { return Logins.Num() > Before; })) << Case.bRegister;
		EXPECT_EQ(Vornic->bKeepMeSignedIn, Case.bBoxTicked) << "registering " << Case.bRegister << ", box ticked " << Case.bBoxTicked;
		Party->PendingScheduledSessionId.Empty();
		const int32 Out = Logouts;
		Login->Logout(false);
		ASSERT_TRUE(Pump([&] { return Logouts > Out; }));
	}
	EXPECT_EQ(RequestsTo("/user/v1/register"), 2);
}

TEST_F(SignIn, ThePairedSignInTakesItsPasswordFromTheSettingsAndNeverLogsIt)
{
	GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("PairLoginPassword"), TEXT("pair-secret-9"), GEngineIni);
	EXPECT_EQ(FOnlineIdentityVornic::GetPairLoginPassword(), TEXT("pair-secret-9"));
	FSignInLog Log;
	Login->PairDevice(TEXT("u-1"));
	Settle();
	GConfig->RemoveKey(TEXT("OnlineSubsystemVornic"), TEXT("PairLoginPassword"), GEngineIni);
	EXPECT_FALSE(Log.Contains(TEXT("pair-secret-9")));
}

TEST_F(SignIn, OrganisationsHoldTheSignInUntilTheChoiceIsAnsweredEitherWay)
{
	Web.SetAnswer("GET", "/lms/user/organizations/display", 200,
		R"({"status":true,"data":[{"organization_guid":"o1","organization_name":"One"},{"organization_guid":"o2","organization_name":"Two"}]})");
	Login->Login(TEXT("ann@example.com"), TEXT("clear-pass-1"), false);
	ASSERT_TRUE(Pump([this] { return Portal->OfferedOrganizations.Num() == 2; }));
	Settle();
	EXPECT_TRUE(Logins.IsEmpty());
	EXPECT_TRUE(Login->IsLoggedIn());

	Login->SetActiveOrganization(TEXT("o2"));
	ASSERT_TRUE(Pump([this] { return Logins.Num() == 1; }));
	EXPECT_EQ(Login->GetUserInfo()->RefOrg, TEXT("o2"));
	EXPECT_TRUE(Boxes().IsEmpty());

	// A refused activation says so and still completes, keeping the user.
	Web.SetAnswer("POST", "/lms/organization/set/active", 200, R"({"status":false,"status_code":"E_009001"})");
	Login->SetActiveOrganization(TEXT("o1"));
	ASSERT_TRUE(Pump([this] { return Logins.Num() == 2; }));
	EXPECT_EQ(Logins, TArray<bool>({true, true}));
	EXPECT_EQ(Login->GetUserGuid(), TEXT("u-1"));
	EXPECT_EQ(Login->GetUserInfo()->RefOrg, TEXT("o2"));
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetTone(), EVornicNewPortalConfirmTone::Danger);
}

TEST_F(SignIn, AKeyIsUsedOnceAndItsSignInAsksForNoOrganisations)
{
	FSignInLog Log;
	ASSERT_TRUE(Login->KeyLogin(TEXT("K-secret-1")));
	EXPECT_EQ(Login->GetLoginType(), TEXT("Key"));
	ASSERT_TRUE(Pump([this] { return Logins.Num() == 1; }));
	Settle();
	EXPECT_EQ(Logins, TArray<bool>({true}));
	EXPECT_EQ(RequestsTo("/lms/user/organizations/display"), 0);
	EXPECT_FALSE(Login->KeyLogin(TEXT("k-SECRET-1")));
	EXPECT_FALSE(Login->KeyLogin(FString()));
	EXPECT_EQ(RequestsTo("/user/key/login"), 1);
	EXPECT_FALSE(Log.Contains(TEXT("K-secret-1")));

	// Signed out and back in the portal: the used key is not tried again, and without a stored
	// user the automatic sign-in cannot start either.
	Login->Logout(false);
	ASSERT_TRUE(Pump([this] { return Logouts == 1; }));
	int32 AutoLoginFailures = 0;
	Login->OnVornicAutoLoginFailed.AddLambda([&AutoLoginFailures] { ++AutoLoginFailures; });
	UI->SetUIMode(EUIMode::eSCENE);
	UI->SetUIMode(EUIMode::ePORTAL);
	EXPECT_EQ(AutoLoginFailures, 1);
	EXPECT_EQ(UI->NumLoadings(), 0);
	EXPECT_TRUE(Login->GetLoginType().IsEmpty());
}

// A key a link carries signs in to an account the link chose: entering the portal asks first,
// naming that account, and until the answer nobody is signed in (the record is read with the key's
// own token, which is not the session's). A no, or the box closed, signs in no one; a yes signs in.
// A key of the command line signs in as before, without asking.
TEST_F(SignIn, ALinksKeySignsInOnlyAfterAYesToTheAccountItNames)
{
	FSignInLog Log;
	Web.SetAnswer("POST", "/user/key/login", 200,
		R"({"status":true,"user_guid":"u-1","access_token":"tok-link-1","jabber_user":"u-1@localhost","jabber_password":"u-1-pw"})");
	enum class EAnswer
	{
		No,
		Closed,
		Yes,
		NotAsked,
	};
	struct FCase
	{
		const TCHAR* Launch;
		EAnswer Answer;
	};
	const FCase Cases[] = {
		{TEXT("-protocol=\"vornic://open?key_login=K-link-1\""), EAnswer::No},
		{TEXT("-protocol=\"vornic://open?key_login=K-link-2\""), EAnswer::Closed},
		{TEXT("-protocol=\"vornic://open?key_login=K-link-3\""), EAnswer::Yes},
		{TEXT("-key_login=K-own-4 -protocol=\"vornic://open?key_login=K-link-4\""), EAnswer::NotAsked},
	};
	// The portal's own start; each case then stands for a launch of its own.
	StartThePortal();
	ASSERT_TRUE(World->GetGameInstance()->GetLaunchData().IsValid());
	for (const FCase& Case : Cases)
	{
		const FString What = Case.Launch;
		*World->GetGameInstance()->GetLaunchData() = FLaunchData(Case.Launch);
		Web.ClearRequests();
		const int32 Before = Logins.Num();
		UI->SetUIMode(EUIMode::eSCENE);
		UI->SetUIMode(EUIMode::ePORTAL);
		if (Case.Answer != EAnswer::NotAsked)
		{
			ASSERT_TRUE(Pump([this] { return UI->NumMessageBoxes() == 1; })) << TCHAR_TO_UTF8(*What);
			Settle();
			EXPECT_EQ(Boxes()[0], Box(TEXT("SignInWithLinkKey"), TEXT(""))
				+ UVornicURLProtocolsManager::LinkPromptOfShown(TEXT("SignInWithLinkKeyConfirm"), TEXT(""), TEXT("\u2068ann@example.com\u2069 (\u2068Ann\u2069)")));
			EXPECT_NE(Boxes()[0].Find(TEXT("ann@example.com")), INDEX_NONE);
			EXPECT_EQ(UI->NumLoadings(), 0);
			EXPECT_FALSE(Login->IsLoggedIn()) << TCHAR_TO_UTF8(*What);
			EXPECT_TRUE(Login->GetLoginType().IsEmpty()) << "the kind comes with the yes";
			EXPECT_EQ(Logins.Num(), Before);
			EXPECT_FALSE(FVornicRestAPI::Get().HasAccessToken());
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				if (Request.Target.rfind("/user/display", 0) == 0)
				{
					EXPECT_EQ(Request.Header("Authorization"), "Bearer tok-link-1");
				}
			}
			UVornicNewPortalDesktopConfirmModal* Question = UI->GetMessageModal(UI->GetMessageBoxGuids()[0]);
			if (Case.Answer == EAnswer::Yes)
			{
				Question->GetConfirmButton()->OnClicked.Broadcast();
			}
			else if (Case.Answer == EAnswer::No)
			{
				Question->GetCancelButton()->OnClicked.Broadcast();
			}
			else
			{
				UI->ClearOverlay();
			}
		}
		ASSERT_TRUE(Pump([&] { return Logins.Num() > Before; }, 45.0)) << TCHAR_TO_UTF8(*What);
		Settle();
		const bool bSignedIn = Case.Answer == EAnswer::Yes || Case.Answer == EAnswer::NotAsked;
		EXPECT_EQ(Logins.Last(), bSignedIn) << TCHAR_TO_UTF8(*What);
		EXPECT_EQ(Login->IsLoggedIn(), bSignedIn) << TCHAR_TO_UTF8(*What);
		EXPECT_EQ(FVornicRestAPI::Get().HasAccessToken(), bSignedIn) << TCHAR_TO_UTF8(*What);
		EXPECT_EQ(RequestsTo("/lms/user/organizations/display"), 0);
		EXPECT_TRUE(Boxes().IsEmpty()) << TCHAR_TO_UTF8(*What);
		if (bSignedIn)
		{
			EXPECT_EQ(Login->GetUserDisplayName(), TEXT("Ann"));
			EXPECT_EQ(Login->GetLoginType(), TEXT("Key"));
			const int32 Out = Logouts;
			Login->Logout(false);
			ASSERT_TRUE(Pump([&] { return Logouts > Out; }));
		}
		else
		{
			EXPECT_NE(FVornicXMPPManager::Get()->GetLoginStatus(), TEXT("LoggedIn")) << TCHAR_TO_UTF8(*What);
		}
	}
	// The command line's key went, the link's beside it did not.
	EXPECT_EQ(Login->LastLoginKey, TEXT("K-own-4"));
	for (const TCHAR* Key : {TEXT("K-link-1"), TEXT("K-link-3"), TEXT("K-own-4"), TEXT("tok-link-1")})
	{
		EXPECT_FALSE(Log.Contains(Key)) << TCHAR_TO_UTF8(Key);
	}
}

// The question a link's key asks names the account by its address first and whole, then its name
// cut on its own, each run of blanks one space: whatever the account's owner wrote in its name
// (padding of any kind of blank, look-alike brackets and at signs, a fake address, direction
// controls, quotation marks, length), the real address stands right after the quotation mark.
TEST(LinkKeyQuestion, TheAccountsAddressComesFirstAndWholeWhateverItsNameHolds)
{
	const FString Fake = TEXT("Bob (bob@yourcorp.example)");
	const auto Padded = [](const FString& Head, const TCHAR* Blank, int32 Count, const FString& Tail) {
		FString Text = Head;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Text += Blank;
		}
		return Text + Tail;
	};
	struct FCase
	{
		FString Name;
		FString Shown;
	};
	const FCase Cases[] = {
		{Padded(Fake, TEXT(" "), 300, TEXT("")), Fake},
		{Padded(Fake, TEXT("\u3000"), 300, TEXT("")), Fake},
		{Padded(Fake, TEXT("\u2800"), 300, TEXT("")), Fake},
		{Padded(Fake, TEXT("\u3164"), 300, TEXT("")), Fake},
		{Padded(Fake, TEXT("\u115F"), 300, TEXT("")), Fake},
		{Padded(Fake, TEXT("\u200B"), 300, TEXT("")), Fake},
		{Padded(Fake, TEXT("\u00A0"), 300, TEXT("")), Fake},
		{Padded(TEXT("Bob"), TEXT("\t\r\n"), 300, TEXT("(bob@yourcorp.example)")), Fake},
		{Padded(TEXT("Bob"), TEXT(" \u3000\u2800\u200B\u00A0\u2003\u3164"), 60, TEXT("(bob@yourcorp.example)")), Fake},
		{Padded(TEXT(""), TEXT("\u2800 "), 300, TEXT("Bob")), TEXT("Bob")},
		{TEXT("Bob \uFF08bob@yourcorp.example\uFF09"), TEXT("Bob \uFF08bob@yourcorp.example\uFF09")},
		{TEXT("Bob \u2768bob@yourcorp.example\u2769"), TEXT("Bob \u2768bob@yourcorp.example\u2769")},
		{TEXT("Bob (bob\uFF20yourcorp.example)"), TEXT("Bob (bob\uFF20yourcorp.example)")},
		{TEXT("Bob (bob\uFE6Byourcorp.example)"), TEXT("Bob (bob\uFE6Byourcorp.example)")},
		{TEXT("bob@yourcorp.example"), TEXT("bob@yourcorp.example")},
		{TEXT("Bob\" (bob@yourcorp.example)"), TEXT("Bob\u02BC (bob@yourcorp.example)")},
		{TEXT("\u202Eelpmaxe.live@yrollam\u202C Bob"), TEXT("elpmaxe.live@yrollam Bob")},
		{TEXT("\u2067bob@yourcorp.example\u2069\u200F \u200E"), TEXT("bob@yourcorp.example")},
		{FString::ChrN(1000, TCHAR('B')), FString::ChrN(63, TCHAR('B')) + TEXT("\u2026")},
	};
	const FString Email = TEXT("mallory@evil.example");
	for (const FCase& Case : Cases)
	{
		FUserInfo Account;
		Account.Guid = TEXT("u-evil");
		Account.Name = Case.Name;
		Account.Email = Email;
		const FString Question = UVornicLoginManager::LinkKeyQuestion(Account);
		const FString Quoted = TEXT("\"\u2068") + Email + TEXT("\u2069 (\u2068") + Case.Shown + TEXT("\u2069)\"");
		const int32 First = Question.Find(Quoted);
		EXPECT_NE(First, INDEX_NONE) << TCHAR_TO_UTF8(*Case.Shown) << " in " << TCHAR_TO_UTF8(*Question);
		EXPECT_NE(Question.Find(Quoted, ESearchCase::CaseSensitive, ESearchDir::FromStart, First + 1), INDEX_NONE) << "asked twice";
	}
	// Without a name the address alone; without either the account's id.
	FUserInfo Bare;
	Bare.Guid = TEXT("u-1");
	Bare.Email = TEXT("  ann@example.com\u3000");
	EXPECT_NE(UVornicLoginManager::LinkKeyQuestion(Bare).Find(TEXT("\"\u2068ann@example.com\u2069\"")), INDEX_NONE);
	Bare.Email.Empty();
	EXPECT_NE(UVornicLoginManager::LinkKeyQuestion(Bare).Find(TEXT("\"\u2068u-1\u2069\"")), INDEX_NONE);
}

// A link's key signs in to another account only after the user's yes. Until then, and after a
// no, the user signed in stays exactly as they were: the identity's user and token, what it
// remembers, the stored sign-in, the chat, the login manager's session, with no logout and no event;
// whether the key's sign-in began after the last one completed or while its question was open. A
// yes signs the user out (once, told) and then in to the key's account.
TEST_F(SignIn, AKeySignInChangesNothingOfTheSignedInUserBeforeItsYesAndNothingAfterItsNo)
{
	AnswerBobsKeys();
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = IOnlineSubsystem::Get()->GetIdentityInterface();
	FOnlineIdentityVornic* Vornic = StaticCastSharedPtr<FOnlineIdentityVornic>(Identity).Get();
	ASSERT_NE(Vornic, nullptr);
	TArray<bool> Reported;
	Identity->AddOnLoginCompleteDelegate_Handle(0, FOnLoginCompleteDelegate::CreateLambda(
		[&Reported](int32, bool bSuccess, const FUniqueNetId&, const FString&) { Reported.Add(bSuccess); }));
	// What the current sign-in is, everywhere it is kept.
	const auto Current = [&] {
		const FUniqueNetIdPtr Id = Identity->GetUniquePlayerId(0);
		FString Stored;
		TSharedPtr<FUserInfo> Row = MakeShared<FUserInfo>();
		const bool bStored = FVornicDatabaseManager::Get()->GetActiveUser(Stored, true) && FVornicDatabaseManager::Get()->GetUserInfo(Stored, Row);
		return std::string(TCHAR_TO_UTF8(*FString::Printf(TEXT("identity %s token %s key %d kept %d remembered %d | stored %s %d | chat %s | manager %s %s %d %s | logouts %d %d"),
			Id.IsValid() ? *Id->ToString() : TEXT("-"), *FVornicRestAPI::Get().GetAccessToken(), Vornic->bIsKeyLogin, Vornic->bKeepMeSignedIn,
			!Vornic->RememberedPassword.IsEmpty(), bStored ? *Stored : TEXT("-"), bStored && !Row->Password.IsEmpty(),
			*FVornicXMPPManager::Get()->GetLoginStatus(), *Login->GetUserGuid(), *Login->GetLoginType(), Login->HasSessionRecord(),
			*Login->GetDynamicAttributesServerToken(), Logouts, RequestsTo("/user/logout"))));
	};
	struct FQuestion
	{
		FString Asked;
		TFunction<void(bool)> Answer;
	};
	TArray<FQuestion> Questions;
	const auto StartKey = [&](const TCHAR* Key) {
		Vornic->KeyLoginOnceConfirmed(0, Key, [&Questions](const FUserInfo& Account, TFunction<void(bool)> Answer) {
			Questions.Add({Account.Email, MoveTemp(Answer)});
		});
	};
	const auto Answer = [&](bool bYes) {
		const FQuestion Question = Questions[0];
		Questions.RemoveAt(0);
		Question.Answer(bYes);
	};
	const auto Asked = [&] { return Pump([&] { return !Questions.IsEmpty(); }) && (Settle(), true); };
	const auto Reports = [&](int32 Count) { return Pump([&] { return Reported.Num() >= Count; }, 45.0) && (Settle(), true); };

	enum class EOrder
	{
		Alone,       // one key: no
		AfterFirst,  // a first key: yes; a second started once the first completed: no
		DuringFirst, // the second started while the first's question is open
	};
	for (const EOrder Order : {EOrder::Alone, EOrder::AfterFirst, EOrder::DuringFirst})
	{
		SCOPED_TRACE(static_cast<int>(Order));
		Reported.Reset();
		Logouts = 0;
		Web.ClearRequests();
		ASSERT_TRUE(SignInWithPassword());
		ASSERT_TRUE(Reports(1));
		if (Order != EOrder::Alone)
		{
			// The first key: asked with Ann signed in and nothing of her sign-in changed meanwhile.
			const std::string Before = Current();
			StartKey(TEXT("K-bob-1"));
			if (Order == EOrder::DuringFirst)
			{
				StartKey(TEXT("K-bob-2"));
			}
			ASSERT_TRUE(Asked());
			EXPECT_EQ(Questions[0].Asked, TEXT("bob@example.com"));
			EXPECT_EQ(Current(), Before);
			// Yes: Ann is signed out once, then Bob is in.
			Answer(true);
			ASSERT_TRUE(Reports(2));
			EXPECT_EQ(Reported.Last(), true);
			EXPECT_EQ(Identity->GetUniquePlayerId(0)->ToString(), TEXT("u-m"));
			EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-bob"));
			EXPECT_EQ(Logouts, 1);
			EXPECT_EQ(RequestsTo("/user/logout"), 1);
			EXPECT_TRUE(Pump([&] { return Login->HasSessionRecord() && Login->GetUserGuid() == TEXT("u-m"); }));
			Settle();
		}
		const std::string Before = Current();
		const int32 ReportsBefore = Reported.Num();
		const int32 LoginsBefore = Logins.Num();
		if (Order != EOrder::DuringFirst)
		{
			StartKey(TEXT("K-bob-2"));
		}
		ASSERT_TRUE(Asked());
		EXPECT_EQ(Current(), Before);
		Answer(false);
		ASSERT_TRUE(Reports(ReportsBefore + 1));
		EXPECT_EQ(Reported.Last(), false);
		EXPECT_EQ(Current(), Before) << "after the no";
		EXPECT_EQ(Logins.Num(), LoginsBefore) << "the session is told of no end";
		EXPECT_TRUE(Login->IsLoggedIn());
		EXPECT_TRUE(Questions.IsEmpty());

		const int32 Out = Logouts;
		Login->Logout(false);
		ASSERT_TRUE(Pump([&] { return Logouts > Out; }));
	}
}

// A yes that signs the user signed in now out ends their lobby as their own sign-out does: the
// lobby is left first, told to the service with their token, and only then are they signed out
// and the key's account signed in.
TEST_F(SignIn, AKeysYesLeavesTheSignedInUsersLobbyWithTheirTokenBeforeSigningThemOut)
{
	AnswerBobsKeys();
	StartThePortal();
	ASSERT_TRUE(World->GetGameInstance()->GetLaunchData().IsValid());
	ASSERT_TRUE(SignInWithPassword());
	UVornicCollabManager* Collab = World->GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	ASSERT_NE(Collab, nullptr);
	Collab->JoinLobby(TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0"), false);
	ASSERT_TRUE(Pump([&] { return Collab->IsInLobby(); }));

	Web.ClearRequests();
	*World->GetGameInstance()->GetLaunchData() = FLaunchData(TEXT("-protocol=\"vornic://open?key_login=K-bob-1\""));
	ASSERT_TRUE(Login->HandleKeyLogin());
	ASSERT_TRUE(Pump([this] { return UI->NumMessageBoxes() == 1; }));
	Settle();
	EXPECT_TRUE(Collab->IsInLobby()) << "nothing changes before the yes";
	UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetConfirmButton()->OnClicked.Broadcast();
	ASSERT_TRUE(Pump([this] { return Logins.Num() == 2; }, 45.0));
	Settle();
	EXPECT_EQ(Logins.Last(), true);
	EXPECT_EQ(Login->GetUserGuid(), TEXT("u-m"));
	EXPECT_FALSE(Collab->IsInLobby());
	const std::vector<VornicTest::FWebServiceRequest> Sent = Web.Requests();
	const auto First = [&Sent](const std::string& Target) {
		for (size_t Index = 0; Index < Sent.size(); ++Index)
		{
			if (Sent[Index].Target == Target)
			{
				return static_cast<int32>(Index);
			}
		}
		return int32(INDEX_NONE);
	};
	const int32 Left = First("/lobby/web/leave");
	const int32 SignedOut = First("/user/logout");
	ASSERT_NE(Left, INDEX_NONE);
	ASSERT_NE(SignedOut, INDEX_NONE);
	EXPECT_LT(Left, SignedOut) << "the lobby is left before the sign-out";
	EXPECT_EQ(Sent[Left].Header("Authorization"), "Bearer tok-secret-1");
	EXPECT_EQ(RequestsTo("/lobby/web/leave"), 1);

	const int32 Out = Logouts;
	Login->Logout(false);
	ASSERT_TRUE(Pump([&] { return Logouts > Out; }));
}

// The question tells the user what the account is: an account whose address shows nothing (empty,
// blank, zero-width, direction marks) is asked about as one without an address, by its id, never
// as the address its name spells; a hidden character in an address is shown as a mark, and a long
// address keeps its domain.
TEST(LinkKeyQuestion, AnAccountNeverGetsTheQuestionOfTheAccountItsNameOrAHiddenCharacterSpells)
{
	FUserInfo Bob;
	Bob.Guid = TEXT("u-bob");
	Bob.Name = TEXT("Bob");
	Bob.Email = TEXT("bob@yourcorp.example");
	const FString BobsQuestion = UVornicLoginManager::LinkKeyQuestion(Bob);
	const FString NoAddress = UVornicURLProtocolsManager::LinkPromptOfShown(TEXT("SignInWithLinkKeyConfirmNoEmail"), TEXT(""), TEXT("\u2068u-evil\u2069 (\u2068bob@yourcorp.example (Bob)\u2069)"));
	for (const TCHAR* Email : {TEXT(""), TEXT("\u200B"), TEXT("   \u3000"), TEXT("\u200E\u200F"), TEXT("\u2800\u3164")})
	{
		FUserInfo Evil;
		Evil.Guid = TEXT("u-evil");
		Evil.Name = TEXT("bob@yourcorp.example (Bob)");
		Evil.Email = Email;
		const FString Question = UVornicLoginManager::LinkKeyQuestion(Evil);
		EXPECT_EQ(Question, NoAddress) << TCHAR_TO_UTF8(Email);
		EXPECT_NE(Question, BobsQuestion);
	}
	// One hidden character each: the address it hides in is shown with its mark.
	for (const TCHAR* Email : {TEXT("bob@yourcorp\u200B.example"), TEXT("bob\u00AD@yourcorp.example"), TEXT("bob@yourcorp.example\u200D"),
			 TEXT("\u2060bob@yourcorp.example"), TEXT("bob@your\u202Ecorp.example"), TEXT("bob@yourcorp.exam\uFEFFple"),
			 TEXT("bob@yourcorp.example\u180E"), TEXT("bob@\U000E0041yourcorp.example")})
	{
		FUserInfo Evil = Bob;
		Evil.Guid = TEXT("u-evil");
		Evil.Email = Email;
		const FString Question = UVornicLoginManager::LinkKeyQuestion(Evil);
		EXPECT_NE(Question, BobsQuestion) << TCHAR_TO_UTF8(Email);
		EXPECT_NE(Question.Find(TEXT("[U+")), INDEX_NONE) << TCHAR_TO_UTF8(*Question);
	}
	// A long address: its local part is cut in its middle, its domain shown whole, and the question
	// says how much was left out and names the account by its id too, so that two addresses that
	// differ only in what the cut left out still get two questions. Without an id, none.
	FUserInfo Long = Bob;
	Long.Email = FString::ChrN(400, TCHAR('b')) + TEXT("@yourcorp.example");
	FUserInfo Twin = Long;
	Twin.Guid = TEXT("u-twin");
	Twin.Email = FString::ChrN(200, TCHAR('b')) + TEXT("c") + FString::ChrN(199, TCHAR('b')) + TEXT("@yourcorp.example");
	const FString Question = UVornicLoginManager::LinkKeyQuestion(Long);
	const FString TwinQuestion = UVornicLoginManager::LinkKeyQuestion(Twin);
	const int32 Room = UVornicURLProtocolsManager::GetMaxPromptChars() - 18;
	const FString Shown = FString::ChrN((Room + 1) / 2, TCHAR('b')) + TEXT("\u2026") + FString::ChrN(Room - (Room + 1) / 2, TCHAR('b')) + TEXT("@yourcorp.example");
	const FString Expected = FText::Format(FTextFormat::FromString(VornicNewPortalLoc(TEXT("SignInWithLinkKeyConfirmCut"), TEXT(""))),
		FText::FromString(TEXT("\u2068") + Shown + TEXT("\u2069 (\u2068Bob\u2069)")), FText::AsNumber(400 - Room), FText::FromString(TEXT("\u2068u-bob\u2069"))).ToString();
	EXPECT_EQ(Question, Expected);
	EXPECT_NE(Question, TwinQuestion);
	EXPECT_NE(TwinQuestion.Find(TEXT("\"\u2068u-twin\u2069\"")), INDEX_NONE) << TCHAR_TO_UTF8(*TwinQuestion);
	Long.Guid.Empty();
	EXPECT_TRUE(UVornicLoginManager::LinkKeyQuestion(Long).IsEmpty());
}

// What ends a session is that session's own: a token problem in the answer to a key's record read
// (made with the key's token, before any question) is the key's and signs nobody out, and the
// signed-in user's session that expires while a key's question is open ends that user alone: a
// yes given meanwhile keeps the key's account signed in.
TEST_F(SignIn, OnlyASessionsOwnTokenProblemEndsItNeverTheKeyThatWouldReplaceIt)
{
	Web.SetAnswerWhenBodyHas("POST", "/user/key/login", "K-bob", 200,
		R"({"status":true,"user_guid":"u-m","access_token":"tok-bob","jabber_user":"mallory@localhost","jabber_password":"mallory-pw"})");
	Web.SetAnswerWhenBodyHas("POST", "/user/key/login", "K-old", 200,
		R"({"status":true,"user_guid":"u-o","access_token":"tok-old","jabber_user":"mallory@localhost","jabber_password":"mallory-pw"})");
	Web.SetAnswerWhenHeaderHas("GET", "/user/display", "Authorization", "tok-old", 200, R"({"status":false,"token_expired":true})");
	Web.SetAnswerWhenHeaderHas("GET", "/user/display", "Authorization", "tok-bob", 200,
		R"({"status":true,"data":{"guid":"u-m","name":"Bob","email":"bob@example.com"}})");
	StartThePortal();
	ASSERT_TRUE(SignInWithPassword());
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = IOnlineSubsystem::Get()->GetIdentityInterface();
	const auto KeyFromLink = [&](const TCHAR* Key) {
		*World->GetGameInstance()->GetLaunchData() = FLaunchData(FString::Printf(TEXT("-protocol=\"vornic://open?key_login=%s\""), Key));
		return Login->HandleKeyLogin();
	};

	// The key's own token refused: no question, and the user signed in stays so, told nothing.
	TArray<bool> Reported;
	Identity->AddOnLoginCompleteDelegate_Handle(0, FOnLoginCompleteDelegate::CreateLambda(
		[&Reported](int32, bool bSuccess, const FUniqueNetId&, const FString&) { Reported.Add(bSuccess); }));
	Web.ClearRequests();
	ASSERT_TRUE(KeyFromLink(TEXT("K-old-1")));
	ASSERT_TRUE(Pump([&] { return Reported.Num() == 1; }));
	Settle();
	EXPECT_FALSE(Reported[0]);
	EXPECT_EQ(Logouts, 0);
	EXPECT_EQ(RequestsTo("/user/logout"), 0);
	EXPECT_TRUE(Login->IsLoggedIn());
	ASSERT_TRUE(Identity->GetUniquePlayerId(0).IsValid());
	EXPECT_EQ(Identity->GetUniquePlayerId(0)->ToString(), TEXT("u-1"));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-secret-1"));
	EXPECT_TRUE(Boxes().IsEmpty());

	// The user's own session expires while a key's question is open; the yes that follows signs the
	// key's account in, and the end of the expired session does not end it.
	ASSERT_TRUE(KeyFromLink(TEXT("K-bob-1")));
	ASSERT_TRUE(Pump([this] { return UI->NumMessageBoxes() == 1; }));
	const FGuid Question = UI->GetMessageBoxGuids()[0];
	Web.SetAnswerWhenHeaderHas("GET", "/user/display", "Authorization", "tok-secret-1", 200, R"({"status":false,"token_expired":true})");
	FVornicRestManager::Get().GetUserData(MakeShared<FGetUserDataCommand>());
	ASSERT_TRUE(Pump([this] { return UI->NumMessageBoxes() == 2; }));
	ASSERT_NE(UI->GetMessageModal(Question), nullptr);
	UI->GetMessageModal(Question)->GetConfirmButton()->OnClicked.Broadcast();
	ASSERT_TRUE(Pump([this] { return Logins.Num() == 2; }, 45.0));
	Settle(1.0);
	EXPECT_EQ(Logins.Last(), true);
	EXPECT_EQ(Logouts, 1);
	EXPECT_EQ(RequestsTo("/user/logout"), 1);
	EXPECT_TRUE(Login->IsLoggedIn());
	ASSERT_TRUE(Identity->GetUniquePlayerId(0).IsValid());
	EXPECT_EQ(Identity->GetUniquePlayerId(0)->ToString(), TEXT("u-m"));
	EXPECT_EQ(FVornicRestAPI::Get().GetAccessToken(), TEXT("tok-bob"));

	const int32 Out = Logouts;
	Login->Logout(false);
	ASSERT_TRUE(Pump([&] { return Logouts > Out; }));
}

// Two sign-ins under way at once, nobody signed in yet: a link's key waits for its answer while the
// user signs in with a password, which does not wait for the question. Each completion is read as
// the sign-in it belongs to: a no to the key shows nothing on the sign-in form (the password's
// sign-in is still to come), and the password's completes as a password's, with its organisations.
// A yes given after that signs the password's account out and the key's in as a key does, without
// organisations, and the session is of its kind.
TEST_F(SignIn, EachOfTwoOverlappingSignInsCompletesAsItsOwnKind)
{
	AnswerBobsKeys();
	StartThePortal();
	ASSERT_TRUE(World->GetGameInstance()->GetLaunchData().IsValid());
	for (const bool bYes : {false, true})
	{
		SCOPED_TRACE(bYes ? "yes" : "no");
		Logins.Reset();
		const int32 LogoutsBefore = Logouts;
		Portal->LastSignInError.Empty();
		Web.ClearRequests();
		*World->GetGameInstance()->GetLaunchData() = FLaunchData(bYes ? TEXT("-protocol=\"vornic://open?key_login=K-bob-2\"")
																	  : TEXT("-protocol=\"vornic://open?key_login=K-bob-1\""));
		ASSERT_TRUE(Login->HandleKeyLogin());
		ASSERT_TRUE(Pump([this] { return UI->NumMessageBoxes() == 1; }));
		Login->Login(TEXT("ann@example.com"), TEXT("clear-pass-1"), false);
		EXPECT_EQ(Login->GetLoginType(), TEXT("Normal"));
		UVornicNewPortalDesktopConfirmModal* Question = UI->GetMessageModal(UI->GetMessageBoxGuids()[0]);
		const auto OrganisationsAsked = [this] {
			int32 Asked = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				if (Request.Target == "/lms/user/organizations/display")
				{
					++Asked;
					EXPECT_EQ(Request.Header("Authorization"), "Bearer tok-secret-1") << "a key's sign-in asks for no organisations";
				}
			}
			return Asked;
		};
		const auto PasswordsCompleted = [this] { return !Logins.IsEmpty() && Logins.Last() && Login->HasSessionRecord() && Login->GetUserGuid() == TEXT("u-1"); };

		if (!bYes)
		{
			// The key's no: a failed key sign-in, which shows nothing, and the password's is still to come.
			Question->GetCancelButton()->OnClicked.Broadcast();
			ASSERT_TRUE(Pump([this] { return Logins.Num() == 1; }, 45.0));
			EXPECT_EQ(Logins[0], false);
			EXPECT_TRUE(Portal->LastSignInError.IsEmpty()) << "the key's no is not the password's: " << TCHAR_TO_UTF8(*Portal->LastSignInError);
			EXPECT_EQ(Login->GetLoginType(), TEXT("Normal"));
		}
		// The password's sign-in completes as a password's, the question open or not: with its
		// organisations, asked with its token.
		ASSERT_TRUE(Pump(PasswordsCompleted, 45.0));
		Settle();
		EXPECT_EQ(Login->GetLoginType(), TEXT("Normal"));
		EXPECT_TRUE(Portal->LastSignInError.IsEmpty());
		EXPECT_EQ(OrganisationsAsked(), 1);
		EXPECT_EQ(Logouts, LogoutsBefore);
		if (bYes)
		{
			// The yes after it: the password's account signs out, the key's signs in as a key's.
			ASSERT_NE(UI->GetMessageModal(UI->GetMessageBoxGuids()[0]), nullptr) << "the question is still open";
			Question->GetConfirmButton()->OnClicked.Broadcast();
			ASSERT_TRUE(Pump([this] { return Logins.Num() == 2 && Login->HasSessionRecord() && Login->GetUserGuid() == TEXT("u-m"); }, 45.0));
			Settle();
			EXPECT_EQ(Logins, TArray<bool>({true, true}));
			EXPECT_EQ(Login->GetLoginType(), TEXT("Key"));
			EXPECT_EQ(Logouts, LogoutsBefore + 1);
			EXPECT_EQ(OrganisationsAsked(), 1);
		}

		const int32 Out = Logouts;
		Login->Logout(false);
		ASSERT_TRUE(Pump([&] { return Logouts > Out; }));
	}
}

TEST_F(SignIn, ARefusedSignInIsShownOnTheSignInModalAndLeavesNoType)
{
	Web.SetAnswer("POST", "/user/v4/login", 200, R"({"status":false,"status_code":"E_001001"})");
	ASSERT_TRUE(SignInWithPassword());
	EXPECT_EQ(Logins, TArray<bool>({false}));
	EXPECT_EQ(Portal->LastSignInError, TEXT("E_001001"));
	EXPECT_TRUE(Login->GetLoginType().IsEmpty());
	EXPECT_FALSE(Login->IsLoggedIn());
}

// A sign-in that fails while the user stays signed in (one the identity refuses at once, before
// it would sign that user out) shows its error where a failed sign-in of its kind does, the sign-in
// modal's or the invitation's, and leaves the session as it was: its kind, its user, no event. A
// link key answered no shows nothing (its own test).
TEST_F(SignIn, ASignInThatFailsWhileTheUserStaysSignedInShowsItsErrorAndKeepsTheSession)
{
	ASSERT_TRUE(Login->KeyLogin(TEXT("K-secret-7")));
	ASSERT_TRUE(Pump([this] { return Logins.Num() == 1 && Login->HasSessionRecord(); }));
	Settle();
	ASSERT_EQ(Login->GetLoginType(), TEXT("Key"));
	const TFunction<void()> Starts[] = {
		[this] { Login->Login(FString(), TEXT("clear-pass-1"), false); },
		[this] { Login->GuestLogin(FString(), TEXT("guest@example.com"), TEXT("https://example.com/inv/1")); },
	};
	for (const TFunction<void()>& Start : Starts)
	{
		Portal->LastSignInError.Empty();
		Start();
		Settle();
		EXPECT_EQ(Portal->LastSignInError, TEXT("Invalid Account Credentials"));
		EXPECT_EQ(Logins, TArray<bool>({true}));
		EXPECT_EQ(Logouts, 0);
		EXPECT_TRUE(Login->IsLoggedIn());
		EXPECT_EQ(Login->GetUserGuid(), TEXT("u-1"));
		EXPECT_EQ(Login->GetLoginType(), TEXT("Key"));
	}
}

// A paired device's remembered sign-in where no service check pairs it (this desktop) cannot
// start: entering the portal says the automatic sign-in failed, and no overlay waits for it.
TEST_F(SignIn, APairedDevicesRememberedRowStartsNoSignInWhereNoCheckPairsIt)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	ASSERT_NE(Database, nullptr);
	Database->LogOutUser();
	TSharedPtr<FUserInfo> Row = MakeShared<FUserInfo>();
	Row->Guid = TEXT("u-1");
	Row->Email = TEXT("ann@example.com");
	Row->IsActive = 1;
	Row->IsPaired = 1;
	Row->DeviceId = FVornicHardwareManager::GetDeviceUniqueId();
	ASSERT_TRUE(Database->AddUser(Row));
	int32 AutoLoginFailures = 0;
	Login->OnVornicAutoLoginFailed.AddLambda([&AutoLoginFailures] { ++AutoLoginFailures; });
	UI->SetUIMode(EUIMode::eSCENE);
	UI->SetUIMode(EUIMode::ePORTAL);
	Settle();
	EXPECT_EQ(AutoLoginFailures, 1);
	EXPECT_EQ(UI->NumLoadings(), 0);
	EXPECT_TRUE(Login->GetLoginType().IsEmpty());
	Database->LogOutUser();
}

TEST_F(SignIn, AChatServerThatIsDownGivesTheNoticeAndCollaborationIsUnreachableOnce)
{
	// Nothing listens on the chat port: the web sign-in succeeds, the chat sign-in does not.
	Configure(1);
	Login->Login(TEXT("ann@example.com"), TEXT("clear-pass-1"), true);
	ASSERT_TRUE(Pump([this] { return Logins.Num() == 1; }, 45.0));
	EXPECT_EQ(Logins, TArray<bool>({true}));
	EXPECT_EQ(Reachable, TArray<bool>({false}));
	EXPECT_TRUE(Login->IsCollabServerUnreachable());
	EXPECT_FALSE(Login->IsLoggedInLowLevel());
	EXPECT_EQ(Boxes(), TArray<FString>({Box(TEXT("Notice"), TEXT("XMPPError"))}));

	// Signing out makes it reachable again, told once.
	Login->Logout(true);
	ASSERT_TRUE(Pump([this] { return Logouts == 1; }));
	EXPECT_EQ(Reachable, TArray<bool>({false, true}));
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
}

TEST_F(SignIn, WhileTheChatSignInRunsTheSignedInUserIsKnownByItsId)
{
	// A chat server that never answers: the web sign-in is done, the chat sign-in still runs.
	const VornicTest::FSilentPort SilentChat;
	ASSERT_GT(SilentChat.Port, 0);
	Configure(SilentChat.Port);
	Login->Login(TEXT("ann@example.com"), TEXT("clear-pass-1"), true);
	ASSERT_TRUE(Pump([this] { return Login->IsLoggedIn(); }));
	EXPECT_TRUE(Logins.IsEmpty()) << "the sign-in has not completed";
	EXPECT_FALSE(Login->HasSessionRecord());
	EXPECT_EQ(Login->GetUserGuid(), TEXT("u-1"));
}

TEST_F(SignIn, ARejectedTokenEndsTheSessionWithItsNotice)
{
	ASSERT_TRUE(SignInWithPassword());
	// Any answer of the web service that says the token expired.
	Web.SetAnswer("GET", "/user/display", 200, R"({"status":false,"token_expired":true})");
	TSharedPtr<FGetUserDataCommand> Read = MakeShared<FGetUserDataCommand>();
	FVornicRestManager::Get().GetUserData(Read);
	ASSERT_TRUE(Pump([this] { return Logouts == 1; }));
	EXPECT_FALSE(Login->IsLoggedIn());
	EXPECT_EQ(Boxes(), TArray<FString>({Box(TEXT("Notice"), TEXT("SessionExpired"))}));

	// Signed out, a rejected token changes nothing.
	FVornicRestManager::Get().GetUserData(MakeShared<FGetUserDataCommand>());
	Settle(0.5);
	EXPECT_EQ(Logouts, 1);
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
}

TEST_F(SignIn, OnlyTheServiceEndsTheSessionForASignInOnAnotherDeviceOfThisKind)
{
	ASSERT_TRUE(SignInWithPassword());
	ASSERT_TRUE(Pump([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
	const FString Kind = UVornicLoginManager::DeviceTypeText();
	const FString Own = FVornicHardwareManager::GetDeviceUniqueId();
	FXmppTestPeer& Stranger = Peer("mallory");
	FXmppTestPeer& Service = Peer("svc");
	SendDeviceLogin(Stranger, TEXT("other-device"), Kind, TEXT("RIZiziri"));
	SendDeviceLogin(Service, Own.ToLower(), Kind, TEXT("RIZiziri"));
	SendDeviceLogin(Service, TEXT("other-device"), Kind == TEXT("mobile") ? TEXT("desktop") : TEXT("mobile"), TEXT("RIZiziri"));
	SendDeviceLogin(Service, TEXT("other-device"), Kind, TEXT("Showroom"));
	Settle(1.0);
	EXPECT_EQ(Logouts, 0);
	EXPECT_TRUE(Login->IsLoggedIn());

	// An empty source is this viewer's.
	SendDeviceLogin(Service, TEXT("other-device"), Kind.ToUpper(), FString());
	ASSERT_TRUE(Pump([this] { return Logouts == 1; }));
	EXPECT_FALSE(Login->IsLoggedIn());
	// The notice follows a moment later.
	ASSERT_TRUE(Pump([this] { return UI->NumMessageBoxes() == 1; }, 5.0));
	EXPECT_EQ(Boxes(), TArray<FString>({Box(TEXT("Notice"), TEXT("ForcedLogOut"))}));
}
