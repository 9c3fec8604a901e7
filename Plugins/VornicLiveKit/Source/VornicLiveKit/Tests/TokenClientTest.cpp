// The voice token client: what it posts (a cleaned service address, safe room and participant names,
// the participant limit only when there is one), how it reads the service's answers and failures, and
// that a service reached over https never leads to a plain signal socket.
#include "Dom/JsonObject.h"
#include "HttpModule.h"
#include "LiveKitTokenClient.h"
#include "OpenAiStandIn.h"
#include "Serialization/JsonReader.h"
#include "Misc/ConfigCacheIni.h"
#include "Serialization/JsonSerializer.h"
#include "SilentPort.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
	// Runs one request to its end. The callback stores the result in Out while the game thread is
	// pumped for up to 30 seconds, so an empty optional means that no answer came in that time,
	// not that the join was refused. Callers assert has_value() before reading it.
	std::optional<FLiveKitTokenClient::FResult> Ask(const FString& Service, const FString& Room, const FString& Identity, const FString& Name, int32 Max)
	{
		std::optional<FLiveKitTokenClient::FResult> Out;
		FLiveKitTokenClient::RequestToken(Service, Room, Identity, Name, Max,
			FLiveKitTokenClient::FOnDone::CreateLambda([&Out](const FLiveKitTokenClient::FResult& Result) { Out = Result; }));
		VornicTests::PumpUntil([&Out] { return Out.has_value(); }, 30.0);
		return Out;
	}

	// Deserialize's return value is not looked at: a body that is not JSON shows as a null
	// pointer.
	TSharedPtr<FJsonObject> Parse(const std::string& Body)
	{
		TSharedPtr<FJsonObject> Object;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Body.c_str())), Object);
		return Object;
	}
}

TEST(VoiceToken, NamesAreMadeSafeForTheRoom)
{
	struct FCase
	{
		FString In;
		// The longest result in characters: 40 letters with a limit of 32 come out as 32. A limit
		// of -1 leaves nothing, which gives the same "Guest" as a name with no usable character.
		int32 Max;
		// Unusable characters are dropped, not replaced, and only the ends are trimmed. Taking the
		// slash out of "Ada / Lovelace" therefore leaves both of its spaces.
		FString Name;
	} Names[] = {
		{TEXT("  Ada / Lovelace!  "), 32, TEXT("Ada  Lovelace")},
		{TEXT("/!?#"), 32, TEXT("Guest")},
		{FString::ChrN(40, TEXT('a')), 32, FString::ChrN(32, TEXT('a'))},
		{FString::ChrN(70, TEXT('r')), 64, FString::ChrN(64, TEXT('r'))},
		{TEXT("Zoë_1.2-x"), 32, TEXT("Zoë_1.2-x")},
		{TEXT("anything"), -1, TEXT("Guest")},
	};
	for (const FCase& Case : Names)
	{
		EXPECT_EQ(FLiveKitTokenClient::SanitizeName(Case.In, Case.Max), Case.Name) << TCHAR_TO_UTF8(*Case.In);
	}
	// Identities swap each unusable character for a dash instead of dropping it, so the nine
	// characters of "ada#1 (x)" stay nine. The ë that a display name keeps is replaced here too.
	EXPECT_EQ(FLiveKitTokenClient::SanitizeIdentity(TEXT("ada#1 (x)")), TEXT("ada-1--x-"));
	EXPECT_EQ(FLiveKitTokenClient::SanitizeIdentity(TEXT("Zoë")), TEXT("Zo-"));
	EXPECT_EQ(FLiveKitTokenClient::SanitizeIdentity(FString::ChrN(70, TEXT('i'))), FString::ChrN(64, TEXT('i')));
	// Unlike a name, an empty identity has no "Guest" to fall back on.
	EXPECT_EQ(FLiveKitTokenClient::SanitizeIdentity(TEXT("")), TEXT(""));

	// Only a ws address paired with an https service changes. Both schemes are matched ignoring
	// case, and host and port are carried over.
	struct FSignal
	{
		const TCHAR* Signal;
		const TCHAR* Service;
		const TCHAR* Out;
	} Signals[] = {
		{TEXT("ws://voice:7880"), TEXT("https://tokens"), TEXT("wss://voice:7880")},
		{TEXT("WS://voice"), TEXT("HTTPS://tokens"), TEXT("wss://voice")},
		{TEXT("ws://voice"), TEXT("http://tokens"), TEXT("ws://voice")},
		{TEXT("wss://voice"), TEXT("https://tokens"), TEXT("wss://voice")},
	};
	for (const FSignal& Case : Signals)
	{
		EXPECT_EQ(FLiveKitTokenClient::SecureSignalUrl(Case.Signal, Case.Service), Case.Out) << TCHAR_TO_UTF8(Case.Signal);
	}
}

TEST(VoiceToken, TheServiceIsAskedWithACleanedAddressAndItsAnswersAreRead)
{
	VornicTest::FWebServiceStandIn Service;
	const FString Base = FString(UTF8_TO_TCHAR(Service.Origin().c_str()));
	Service.SetAnswer("POST", "/api/token", 200, R"({"token":"tok-1","url":"ws://127.0.0.1:7880","identity":"ada-1"})");
	// Every argument needs cleaning: the spaces and both slashes must go from the address or the
	// target would not be exactly /api/token, "ada#1" becomes "ada-1" and " Ada! " becomes "Ada".
	const auto Granted = Ask(TEXT("  ") + Base + TEXT("//  "), TEXT("TN1_lobby"), TEXT("ada#1"), TEXT(" Ada! "), 8);
	ASSERT_TRUE(Granted.has_value());
	EXPECT_TRUE(Granted->bSuccess) << TCHAR_TO_UTF8(*Granted->Error);
	EXPECT_EQ(Granted->Token, TEXT("tok-1"));
	EXPECT_EQ(Granted->Url, TEXT("ws://127.0.0.1:7880")) << "a plain service keeps a plain signal address";
	EXPECT_EQ(Granted->Identity, TEXT("ada-1"));
	const std::vector<VornicTest::FWebServiceRequest> Sent = Service.Requests();
	ASSERT_EQ(Sent.size(), 1u);
	EXPECT_EQ(Sent[0].Method, "POST");
	EXPECT_EQ(Sent[0].Target, "/api/token");
	EXPECT_EQ(Sent[0].Header("Content-Type"), "application/json");
	const TSharedPtr<FJsonObject> Body = Parse(Sent[0].Body);
	ASSERT_TRUE(Body.IsValid());
	EXPECT_EQ(Body->GetStringField(TEXT("name")), TEXT("Ada"));
	EXPECT_EQ(Body->GetStringField(TEXT("room")), TEXT("TN1_lobby"));
	EXPECT_EQ(Body->GetStringField(TEXT("identity")), TEXT("ada-1"));
	EXPECT_EQ(Body->GetNumberField(TEXT("maxParticipants")), 8.0);
	// The members in the order the service is sent them; no limit leaves the member out.
	EXPECT_LT(Sent[0].Body.find("\"name\""), Sent[0].Body.find("\"room\""));
	// find() gives npos, the largest value, for a missing member, so a missing "room" fails here.
	// A missing "identity" would pass, but its value is already checked above.
	EXPECT_LT(Sent[0].Body.find("\"room\""), Sent[0].Body.find("\"identity\""));
	// Without this the next request would be the second on record and the count of one below would
	// fail.
	Service.ClearRequests();
	Ask(Base, TEXT("r"), TEXT("i"), TEXT("n"), 0);
	ASSERT_EQ(Service.Requests().size(), 1u);
	EXPECT_FALSE(Parse(Service.Requests()[0].Body)->HasField(TEXT("maxParticipants")));

	// A 200 needs both a token and a url, and an empty token counts as none. Any other status
	// passes on the service's own error text, or the status number when that text is empty or
	// absent.
	struct FCase
	{
		int Status;
		std::string Body;
		FString Error;
	} Cases[] = {
		{200, R"({"token":"","url":"ws://x"})", TEXT("the voice service answered without a token")},
		{200, R"({"token":"t"})", TEXT("the voice service answered without a token")},
		{200, "not json", TEXT("the voice service answered with something that is not a token")},
		{403, R"({"error":"room is full"})", TEXT("room is full")},
		{500, "", TEXT("the voice service refused the join (500)")},
		{401, R"({"error":""})", TEXT("the voice service refused the join (401)")},
	};
	for (const FCase& Case : Cases)
	{
		Service.SetAnswer("POST", "/api/token", Case.Status, Case.Body);
		const auto Result = Ask(Base, TEXT("r"), TEXT("i"), TEXT("n"), 0);
		ASSERT_TRUE(Result.has_value());
		EXPECT_FALSE(Result->bSuccess) << Case.Status;
		EXPECT_EQ(Result->Error, Case.Error) << Case.Status << " " << Case.Body;
		EXPECT_TRUE(Result->Token.IsEmpty());
	}

	// An answer far past a token's size stops arriving and fails the join.
	constexpr uint64_t Length = 64ull * 1024 * 1024;
	Service.SetStreamedAnswer("POST", "/api/token", Length);
	const auto Flooded = Ask(Base, TEXT("r"), TEXT("i"), TEXT("n"), 0);
	ASSERT_TRUE(Flooded.has_value());
	EXPECT_FALSE(Flooded->bSuccess);
	EXPECT_TRUE(Flooded->Token.IsEmpty());
	// A quarter is 16 MiB of the 64, so a client that reads the whole answer and only then rejects
	// it does not pass.
	EXPECT_LT(Service.StreamedBytes(), Length / 4);
}

TEST(VoiceToken, ASecureServiceGivesASecureSignalAddressAndFailuresNameTheCleanedAddress)
{
	VornicTest::FOpenAiStandIn Secure;
	// The CA file is a setting of the shared HTTP module. It is put back before the first
	// assertion, because a failing ASSERT leaves the test at once and later tests would inherit
	// it.
	const FString SavedCa = FHttpModule::Get().GetCaFile();
	FHttpModule::Get().SetCaFile(UTF8_TO_TCHAR(Secure.CaFile().c_str()));
	Secure.SetAnswer("POST", "/api/token", 200, R"({"token":"tok","url":"ws://127.0.0.1:7880"})");
	const auto Granted = Ask(UTF8_TO_TCHAR(Secure.Origin().c_str()), TEXT("r"), TEXT("i"), TEXT("n"), 0);
	FHttpModule::Get().SetCaFile(SavedCa);
	ASSERT_TRUE(Granted.has_value());
	ASSERT_TRUE(Granted->bSuccess) << TCHAR_TO_UTF8(*Granted->Error);
	EXPECT_EQ(Granted->Url, TEXT("wss://127.0.0.1:7880"));
	// The answer names no identity: the join still succeeds, and the requested "i" is not filled
	// in.
	EXPECT_TRUE(Granted->Identity.IsEmpty());

	// Nothing configured: answered before the call returns.
	bool bAnswered = false;
	// "  / " is empty once spaces and slashes are trimmed. Nothing is pumped here, so bAnswered
	// can only be true if the callback ran inside the call.
	FLiveKitTokenClient::RequestToken(TEXT("  / "), TEXT("r"), TEXT("i"), TEXT("n"), 0, FLiveKitTokenClient::FOnDone::CreateLambda([&bAnswered](const FLiveKitTokenClient::FResult& Result) {
		bAnswered = true;
		EXPECT_EQ(Result.Error, TEXT("no voice service is configured"));
	}));
	EXPECT_TRUE(bAnswered);
	// Nobody listening: the failure names the address without its trailing slashes.
	const auto Unreachable = Ask(TEXT("http://127.0.0.1:1///"), TEXT("r"), TEXT("i"), TEXT("n"), 0);
	ASSERT_TRUE(Unreachable.has_value());
	EXPECT_EQ(Unreachable->Error, TEXT("the voice service at http://127.0.0.1:1 could not be reached"));
}

TEST(VoiceToken, AServiceThatSaysNothingFailsTheRequestAtTheTokenTimeOut)
{
	VornicTest::FSilentPort Silent;
	ASSERT_NE(Silent.Port, 0);
	// Nothing in this test starts an engine, so the config system may not exist yet.
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	// Has to be set before the request is made for the one-second limit to apply to it.
	GConfig->SetString(TEXT("/Script/VornicLiveKit.Voice"), TEXT("TokenTimeoutSeconds"), TEXT("1"), GEngineIni);
	std::optional<FLiveKitTokenClient::FResult> Out;
	// Ask is not used because its 30-second wait would also accept a failure at the default
	// time-out. Eight seconds lies between the configured 1 and the default 15.
	FLiveKitTokenClient::RequestToken(UTF8_TO_TCHAR(Silent.Origin().c_str()), TEXT("r"), TEXT("i"), TEXT("n"), 0,
		FLiveKitTokenClient::FOnDone::CreateLambda([&Out](const FLiveKitTokenClient::FResult& Result) { Out = Result; }));
	// Well before the default of 15 seconds.
	VornicTests::PumpUntil([&Out] { return Out.has_value(); }, 8.0);
	// Removed ahead of the assertions, so that a failure here does not leave later requests with a
	// one-second limit.
	GConfig->RemoveKey(TEXT("/Script/VornicLiveKit.Voice"), TEXT("TokenTimeoutSeconds"), GEngineIni);
	ASSERT_TRUE(Out.has_value());
	EXPECT_FALSE(Out->bSuccess);
}
