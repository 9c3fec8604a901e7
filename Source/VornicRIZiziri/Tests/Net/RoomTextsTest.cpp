// The texts a guest sets that the host sends every player: a language is one the scene offers,
// every other text is held to its length, a text past either is refused with one line and never
// sent; a flood of acceptable ones goes out at the guest's share and its last value arrives.
#include "../Play/ViewerRoomFixture.h"

#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicRoomTexts.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicLanguageManager.h"
#include "Misc/OutputDeviceMemory.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "Tests/ScopedSetting.h"
#include "VornicVoiceManager.h"

using namespace VornicPlayTests;

namespace
{
	const FName RoomTextsLog(TEXT("LogVornicRoomTexts"));

	class RoomTexts : public FViewerRoomTest
	{
	protected:
		static constexpr int32 Ada = 1;
		static constexpr int32 Bob = 2;
		void SetUp() override
		{
			OpenRoom(3);
			ASSERT_FALSE(HasFatalFailure());
			GameState->SetSupportedWrittenLanguages({{TEXT("en-US"), TEXT("English")}, {TEXT("fr-FR"), TEXT("French")}});
			GameState->SetSupportedVoiceCommandsLanguages({{TEXT("en-US"), TEXT("English")}});
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
			AdaOnHost = ServerPlayer(Ada);
			ASSERT_NE(AdaOnHost, nullptr);
			BobRoom = Session->GetClientWorld(Bob)->GetGameState<AVornicViewerGameState>();
			ASSERT_NE(BobRoom, nullptr);
			ASSERT_TRUE(Session->TickUntil([&] { return BobRoom->WrittenLanguages.Num() == 2 && ClientPlayer(Ada)->PlayerState; }));
		}

		AVornicController* AdaOnHost = nullptr;
		AVornicViewerGameState* BobRoom = nullptr;
	};
}

TEST_F(RoomTexts, AGuestsTextsAreHeldToWhatTheyMeanAndAnyOtherIsRefusedWithOneLineAndNotSent)
{
	AVornicController* AdaHere = ClientPlayer(Ada);
	AVornicPlayerState* AdaStateHere = AdaHere->GetPlayerState<AVornicPlayerState>();
	const AVornicPlayerState* AdaState = AdaOnHost->GetPlayerState<AVornicPlayerState>();
	ASSERT_TRUE(AdaStateHere && AdaState);
	UEventsVariable* Variable = NewObject<UEventsVariable>(GameState->EventManagerActor);
	Variable->VariableType = EVariableType::STRING;
	Variable->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	GameState->EventManagerActor->AddVariable(Variable);
	AVornicVariableWriterNode* FieldOnAda = nullptr;
	AVornicVariableWriterNode* Field = SpawnShared(Ada, FieldOnAda);
	ASSERT_TRUE(Field && FieldOnAda);
	Field->SetIsEditable(true);
	Field->SetVariableGUID(Variable->VariableGUID);
	Session->TickFrames(2);

	auto Device = [](const FString& Name) {
		FDeviceData Data;
		Data.VRDeviceName = Name;
		return Data;
	};
	// Each text a guest sets that every player is sent, past its meaning and within it.
	struct FCase
	{
		const char* Name;
		TFunction<void(const FString&)> Send;
		TFunction<FString()> OnHost;
		FString Refused;
		FString Taken;
	};
	const FCase Cases[] = {
		{"written language", [&](const FString& Tag) { AdaHere->Server_SetWrittenLanguage(Tag); },
			[&] { return GameState->GetSelectedWrittenLanguageTag(); }, TEXT("de-DE"), TEXT("FR-fr")},
		{"written language of a million characters", [&](const FString& Tag) { AdaHere->Server_SetWrittenLanguage(Tag); },
			[&] { return GameState->GetSelectedWrittenLanguageTag(); }, FString::ChrN(1 << 20, TEXT('x')), TEXT("en-US")},
		{"voice-command language", [&](const FString& Tag) { AdaHere->Server_SetLanguage(Tag); },
			[&] { return GameState->GetSelectedVoiceCommandsLanguageTag(); }, TEXT("fr-FR"), TEXT("en-us")},
		{"voice identity", [&](const FString& Id) { AdaStateHere->Server_SetVoiceIdentity(Id); }, [&] { return AdaState->VoiceIdentity; },
			FString::ChrN(VornicRoomTexts::MaxChars(EVornicRoomText::VoiceIdentity) + 1, TEXT('v')), TEXT("ada-voice")},
		{"device name", [&](const FString& Name) { AdaHere->Server_SetDeviceData(Device(Name)); },
			[&] { return AdaOnHost->GetDeviceData().VRDeviceName; }, FString::ChrN(VornicRoomTexts::MaxChars(EVornicRoomText::DeviceName) + 1, TEXT('d')),
			TEXT("Headset 3")},
		{"text field value", [&](const FString& Text) { AdaHere->GetGlobalRpcCaller()->Server_SetTextFieldValue(Text, Variable->VariableGUID, FieldOnAda); },
			[&] { return Variable->ValueToString(); }, FString::ChrN(VornicRoomTexts::MaxChars(EVornicRoomText::EnteredText) + 1, TEXT('t')),
			TEXT("hello")},
		// Refused before the address is kept (nothing is fetched for it either).
		{"avatar address", [&](const FString& Url) { AdaHere->Server_SetAvatarURL(Url); }, [&] { return AdaState->AvatarURL; },
			TEXT("https://models.example.com/") + FString::ChrN(VornicRoomTexts::MaxChars(EVornicRoomText::Address), TEXT('a')), FString()},
	};
	FScopedLogCapture Log;
	for (const FCase& Case : Cases)
	{
		const FString Before = Case.OnHost();
		Case.Send(Case.Refused);
		Session->TickFrames(3);
		EXPECT_TRUE(Case.OnHost() == Before) << Case.Name;
	}
	// The refusals of one guest in one burst are said once, naming no text.
	EXPECT_EQ(Log.CountMatching(TEXT("refused"), RoomTextsLog), 1) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT("xxxxxxxx")), 0);
	EXPECT_TRUE(BobRoom->GetSelectedWrittenLanguageTag().IsEmpty());
	EXPECT_TRUE(BobRoom->GetSelectedVoiceCommandsLanguageTag().IsEmpty());

	for (const FCase& Case : Cases)
	{
		if (!Case.Taken.IsEmpty())
		{
			Case.Send(Case.Taken);
			EXPECT_TRUE(Session->TickUntil([&] { return Case.OnHost() == Case.Taken; })) << Case.Name;
		}
	}
	// What the host took reaches the other players.
	EXPECT_TRUE(Session->TickUntil([&] {
		return BobRoom->GetSelectedWrittenLanguageTag() == TEXT("en-US") && BobRoom->GetSelectedVoiceCommandsLanguageTag() == TEXT("en-us");
	}));

	// A render change keeps the scene's textures: a guest's list of them is not sent on.
	FVornicRenderInfo Evening = GameState->SceneRenderInfo;
	Evening.SolarElevation = 7.5f;
	Evening.PrefiltredTexture.SetNum(100000);
	AdaHere->GetGlobalRpcCaller()->Server_SetRenderInfo(Evening);
	ASSERT_TRUE(Session->TickUntil([&] { return BobRoom->SceneRenderInfo.SolarElevation == 7.5f; }));
	EXPECT_EQ(GameState->SceneRenderInfo.PrefiltredTexture.Num(), 0);
	EXPECT_EQ(BobRoom->SceneRenderInfo.PrefiltredTexture.Num(), 0);
}

TEST_F(RoomTexts, AGuestsFloodGoesOutAtItsShareAndItsLastValueArrives)
{
	// A share of two written-language changes a second, three at once (each two copies of a short tag).
	const double Cost = VornicRoomTexts::CostOf({FString(TEXT("en-US"))}, 2);
	VornicTests::FScopedSetting Rate(TEXT("/Script/VornicRIZiziri.VornicController"), TEXT("RoomTextBytesPerSecond"),
		*FString::Printf(TEXT("%d"), int32(2 * Cost)), &GGameIni);
	VornicTests::FScopedSetting Burst(TEXT("/Script/VornicRIZiziri.VornicController"), TEXT("RoomTextBurstBytes"),
		*FString::Printf(TEXT("%d"), int32(3 * Cost)), &GGameIni);
	// Each change the host makes is one it sends every player.
	GameState->SetSelectedWrittenLanguageTag(FString());
	ASSERT_NE(GameState->LanguageManagerInstance, nullptr);
	int32 Sent = 0;
	GameState->LanguageManagerInstance->OnWrittenLanguageChanged.AddLambda([&Sent](const FString&) { ++Sent; });

	AVornicController* AdaHere = ClientPlayer(Ada);
	for (int32 Call = 0; Call < 200; ++Call)
	{
		AdaHere->Server_SetWrittenLanguage(Call % 2 == 0 ? TEXT("en-US") : TEXT("fr-FR"));
	}
	Session->TickFrames(2);
	EXPECT_EQ(Sent, 3);
	// The one that waits is the newest: it goes once the share has earned it, and the room ends
	// with the guest's last choice.
	EXPECT_TRUE(Session->TickUntil([&] { return BobRoom->GetSelectedWrittenLanguageTag() == TEXT("fr-FR") && Sent == 4; }, 120));
	Session->TickFrames(120);
	EXPECT_EQ(Sent, 4);
	EXPECT_EQ(GameState->GetSelectedWrittenLanguageTag(), TEXT("fr-FR"));

	// The host's own choice is no guest's and takes no share.
	HostPlayer->Server_SetWrittenLanguage(TEXT("en-US"));
	EXPECT_EQ(GameState->GetSelectedWrittenLanguageTag(), TEXT("en-US"));
}

// A player is heard under its own voice identity only: one another player holds, or one another's
// confirmed account is heard under, is refused; an account that joins, and the server's own player,
// take their identity back from whoever claimed it first.
TEST(RoomVoiceIdentities, APlayerIsHeardOnlyUnderAnIdentityOfItsOwn)
{
	FPlayWorld World(ListenServerRoom());
	AVornicController* Host = World.AddLocalPlayer(TEXT(""));
	ASSERT_NE(Host, nullptr);
	AVornicController* Ada = World.AddRemotePlayer(TEXT(""));
	AVornicController* Bob = World.AddRemotePlayer(TEXT(""));
	ASSERT_TRUE(Ada && Bob);
	AVornicPlayerState* AdaState = Ada->GetPlayerState<AVornicPlayerState>();
	AVornicPlayerState* BobState = Bob->GetPlayerState<AVornicPlayerState>();
	ASSERT_TRUE(AdaState && BobState);
	FScopedLogCapture Log;

	// A guest's identity is its own once it holds it: another guest cannot take it in any case.
	AdaState->Server_SetVoiceIdentity(TEXT("ada-voice"));
	EXPECT_EQ(AdaState->VoiceIdentity, TEXT("ada-voice"));
	BobState->Server_SetVoiceIdentity(TEXT("ADA-Voice"));
	EXPECT_TRUE(BobState->VoiceIdentity.IsEmpty());
	EXPECT_EQ(AdaState->VoiceIdentity, TEXT("ada-voice"));
	BobState->Server_SetVoiceIdentity(TEXT("bob-voice"));
	EXPECT_EQ(BobState->VoiceIdentity, TEXT("bob-voice"));

	// Bob claims what an account is heard under before the account is here; when it joins, the
	// account is heard under it and Bob no longer.
	const FString Account = TEXT("6f1c2a9e-0d4b-4c1e-9a57-3b2d8e6f0a11");
	const FString CaraVoice = AVornicPlayerState::VoiceIdentityOfAccount(Account);
	ASSERT_FALSE(CaraVoice.IsEmpty());
	BobState->Server_SetVoiceIdentity(CaraVoice);
	EXPECT_EQ(BobState->VoiceIdentity, CaraVoice);
	AVornicController* Cara = World.AddRemotePlayer(TEXT(""), Account);
	ASSERT_NE(Cara, nullptr);
	AVornicPlayerState* CaraState = Cara->GetPlayerState<AVornicPlayerState>();
	EXPECT_EQ(CaraState->VoiceIdentity, CaraVoice);
	EXPECT_TRUE(BobState->VoiceIdentity.IsEmpty());

	// While the account is here nobody else is heard under its identity, even when its player
	// chose another; the account's player may not take another's either.
	CaraState->Server_SetVoiceIdentity(TEXT("cara-elsewhere"));
	EXPECT_EQ(CaraState->VoiceIdentity, TEXT("cara-elsewhere"));
	AdaState->Server_SetVoiceIdentity(CaraVoice.ToLower());
	EXPECT_EQ(AdaState->VoiceIdentity, TEXT("ada-voice"));
	CaraState->Server_SetVoiceIdentity(TEXT("ada-voice"));
	EXPECT_EQ(CaraState->VoiceIdentity, TEXT("cara-elsewhere"));
	// Each refusing player's burst is said once, naming no identity.
	EXPECT_EQ(Log.CountMatching(TEXT("Voice identity refused"), RoomTextsLog), 3) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT("ada-voice")), 0);

	// The server's own player is heard under the identity this machine's voice login uses, whoever
	// claimed it first.
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	const FString Saved = Voice.LocalIdentity;
	Voice.LocalIdentity = TEXT("host-voice");
	BobState->Server_SetVoiceIdentity(TEXT("host-voice"));
	EXPECT_EQ(BobState->VoiceIdentity, TEXT("host-voice"));
	AVornicPlayerState* HostState = Host->GetPlayerState<AVornicPlayerState>();
	HostState->Server_SetVoiceIdentity(TEXT("Host-Voice"));
	EXPECT_EQ(HostState->VoiceIdentity, TEXT("Host-Voice"));
	EXPECT_TRUE(BobState->VoiceIdentity.IsEmpty());
	Voice.LocalIdentity = Saved;
}
