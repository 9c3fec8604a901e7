// The relay's material, light, scene-state, text-field and AI-audio calls: a listen server and a
// client on the in-process loopback, and the conversions behind the late joiner's catch-up.
#include "../Play/ViewerRoomFixture.h"

#include "../AI/AiTestSupport.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicAiConnection.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Components/PointLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Dom/JsonObject.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "GameNetDriver.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicLightUtils.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "Tests/NetTestSession.h"

using namespace VornicPlayTests;

namespace
{
	// The machine index handed to ConnectClient, ClientPlayer, ServerPlayer and CopyOn alike, so
	// that all the helpers below speak of the same viewer.
	constexpr int32 Ada = 1;

	// Reads one scalar override from a material. The value starts at -1, which none of the tests
	// expects, so a null material or one without a basic material ends as a failed comparison
	// instead of a null access.
	float ScalarOf(const AVornicMaterial* Material, const TCHAR* Name)
	{
		float Value = -1.f;
		if (Material && Material->BasicMaterial)
		{
			Material->BasicMaterial->GetScalarOverride(Name, Value);
		}
		return Value;
	}

	// Client 0 hosts the room as a listen server; client 1 joins it.
	class RelayMaterialsTest : public FViewerRoomTest
	{
	protected:
		// The room must be open before Ada can connect. An ASSERT inside OpenRoom only returns
		// from OpenRoom, so the fatal-failure check is needed to stop here too. The relay is taken
		// from Ada's own controller, which makes each Server_ call on it travel from her machine
		// to the host.
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			AdaRelay = AdaPlayer()->GetGlobalRpcCaller();
			ASSERT_NE(AdaRelay, nullptr);
		}

		AVornicController* AdaPlayer() const { return ClientPlayer(Ada); }
		// Gives null while the object has not yet reached Ada, so the tests call it again on each
		// pass of TickUntil instead of looking it up once.
		template <typename T>
		T* CopyOnAda(const T* HostObject) const
		{
			return CopyOn(Ada, HostObject);
		}
		// The host's controller of Ada.
		AVornicController* AdaOnHost() const { return ServerPlayer(Ada); }
		// A spawned host actor and its copy on Ada, once it arrived.
		template <typename T>
		T* SpawnShared(T*& OutCopy)
		{
			// The base class has to be named: this one-argument SpawnShared hides the inherited
			// two-argument one, and an unqualified call would not compile.
			return FViewerRoomTest::SpawnShared(Ada, OutCopy);
		}

		// Ada's side of the relay, used for Server_ calls. For Client_ calls, which go the other
		// way, a test takes the relay of the host's controller of Ada instead.
		UVornicGlobalRpcCaller* AdaRelay = nullptr;
	};
}

// Sends each edit from the client's copy and then checks the host's material as well as the copy:
// the first shows that the server applied the call, the second that the result came back to the
// sender.
TEST_F(RelayMaterialsTest, AClientsMaterialChangesReachEveryMachine)
{
	// Material actors leave switching replication on to whoever spawns them.
	AVornicMaterial* Paint = Host->SpawnActor<AVornicMaterial>();
	Paint->SetReplicates(true);
	AVornicMaterial* Copy = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (Copy = CopyOnAda(Paint)) != nullptr; }));
	// Both machines are given the same metallic paint by hand, each with a master from its own
	// scene data. Passing false installs it as a material as loaded, so the later check of
	// bChanged is about the relay's edits and not about this setup.
	for (AVornicMaterial* Machine : {Paint, Copy})
	{
		UMaterialInterface* Master = Machine->GetSceneData()->GetUnrealMaterial(TEXT("M_NewMetallicPaint"));
		ASSERT_NE(Master, nullptr);
		Machine->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicMetallicPaint, Master, Machine), false);
	}

	struct FCase
	{
		// A pointer to a member function, so that one loop can send every call that takes a
		// material and a single float.
		void (UVornicGlobalRpcCaller::*Call)(AVornicMaterial*, float);
		const TCHAR* Parameter;
		float Sent;
		float Stored;
	};
	// Some calls scale what they are sent: a turbidity of 0.5 is stored as 5, a wave size or
	// visible strength of 0.5 as 50, and a water depth of 0.5 as 500. The rest are stored as sent.
	// The parameter cannot be derived from the call's name: flakes coverage lands in
	// FlakeColorPower.
	const FCase Cases[] = {
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialFlakesCoverage, TEXT("FlakeColorPower"), 0.5f, 0.5f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialFlakesScale, TEXT("FlakesScale"), 0.25f, 0.25f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialWaterTurbidity, TEXT("Turbidity"), 0.5f, 5.f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialWaterWaveSize, TEXT("WaveSize"), 0.5f, 50.f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialWaterDepth, TEXT("WaterDepth"), 0.5f, 500.f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialWaveSpeed, TEXT("WaveSpeed"), 0.75f, 0.75f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialVisibleStrength, TEXT("VisibleStrenth"), 0.5f, 50.f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialIOR, TEXT("IOR"), 1.5f, 1.5f},
		{&UVornicGlobalRpcCaller::Server_ChangeMaterialAlpha, TEXT("Alpha"), 0.3f, 0.3f},
	};
	for (const FCase& Case : Cases)
	{
		(AdaRelay->*Case.Call)(Copy, Case.Sent);
		// A call without a material is dropped on the way.
		(AdaRelay->*Case.Call)(nullptr, 9.f);
	}
	const FLinearColor Red(1.f, 0.f, 0.f, 1.f);
	const FLinearColor Blue(0.f, 0.f, 1.f, 1.f);
	// The last argument picks the colour: 0 writes Color and 1 writes FlakesColor. Two different
	// colours are sent so that a mix-up of the two would show.
	AdaRelay->Server_ChangeMaterialColor(Copy, Red, 0);
	AdaRelay->Server_ChangeMaterialColor(Copy, Blue, 1);
	// Only the last call sent is waited for. The checks after it count on the earlier calls having
	// been carried out by then, so a new call belongs before this colour change or needs a wait of
	// its own.
	ASSERT_TRUE(Session->TickUntil([&] {
		FLinearColor Flakes;
		// The lookup has to come first: Flakes is not initialised, and it may be compared only
		// once an override has been found.
		return Copy->BasicMaterial->GetVectorOverride(TEXT("FlakesColor"), Flakes) && Flakes == Blue;
	}));
	for (const AVornicMaterial* Machine : {Paint, Copy})
	{
		SCOPED_TRACE(Machine == Paint ? "host" : "client");
		for (const FCase& Case : Cases)
		{
			EXPECT_FLOAT_EQ(ScalarOf(Machine, Case.Parameter), Case.Stored) << TCHAR_TO_UTF8(Case.Parameter);
		}
		FLinearColor Base, Flakes;
		ASSERT_TRUE(Machine->BasicMaterial->GetVectorOverride(TEXT("Color"), Base));
		ASSERT_TRUE(Machine->BasicMaterial->GetVectorOverride(TEXT("FlakesColor"), Flakes));
		EXPECT_EQ(Base, Red);
		EXPECT_EQ(Flakes, Blue);
		// The paint was built on M_NewMetallicPaint, so the parent name checked next shows that an
		// alpha of 0.3 swaps the master material in addition to storing a number.
		EXPECT_FLOAT_EQ(Machine->GetMaterialAlpha(), 0.3f);
		// A translucent metallic paint runs on its translucent master.
		EXPECT_EQ(Machine->BasicMaterial->ParentMaterialName, TEXT("M_NewMetallicTranslucent"));
	}
	EXPECT_TRUE(Paint->bChanged) << "the server marks an edited material";

	AdaRelay->Server_ChangeMaterialType(Copy, EVornicMaterialType::eVornicGlass);
	// The wait is on Ada's copy, the far end of the round trip, so the host's material can be
	// checked straight after it without another wait.
	ASSERT_TRUE(Session->TickUntil([&] { return Copy->BasicMaterial->MaterialType == EVornicMaterialType::eVornicGlass; }));
	EXPECT_EQ(Paint->BasicMaterial->MaterialType, EVornicMaterialType::eVornicGlass);
	EXPECT_EQ(Copy->BasicMaterial->ParentMaterialName, TEXT("Glass"));
}

// Covers a plastic in two stages. Roughness and specular only store a number, while emission also
// replaces the material's type, so the emission call must come after the other two have been
// checked.
TEST_F(RelayMaterialsTest, AClientsRoughnessSpecularAndEmissionReachEveryMachine)
{
	AVornicMaterial* Plastic = Host->SpawnActor<AVornicMaterial>();
	Plastic->SetReplicates(true);
	AVornicMaterial* Copy = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (Copy = CopyOnAda(Plastic)) != nullptr; }));
	const FLinearColor Orange(0.5f, 0.25f, 0.f, 1.f);
	for (AVornicMaterial* Machine : {Plastic, Copy})
	{
		UMaterialInterface* Master = Machine->GetSceneData()->GetUnrealMaterial(TEXT("GeneralMaterial"));
		ASSERT_NE(Master, nullptr);
		UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicPlastic, Master, Machine);
		// The colour is set before any call because the emission is worked out from it later; a
		// black base would leave nothing to tell the channels apart.
		Basic->SetVectorParameterValue(TEXT("Color"), Orange);
		Machine->SetBasicMaterial(Basic, false);
	}

	AdaRelay->Server_ChangeMaterialRoughness(Copy, 0.4f);
	AdaRelay->Server_ChangeMaterialRoughness(nullptr, 0.9f);
	AdaRelay->Server_ChangeMaterialSpecular(Copy, 0.6f);
	// An exact float comparison works here because 0.6f is stored unscaled and compared with the
	// same literal. Until the override arrives, ScalarOf gives another value and the wait goes on.
	ASSERT_TRUE(Session->TickUntil([&] { return ScalarOf(Copy, TEXT("Specular")) == 0.6f; }));
	for (const AVornicMaterial* Machine : {Plastic, Copy})
	{
		SCOPED_TRACE(Machine == Plastic ? "host" : "client");
		EXPECT_FLOAT_EQ(ScalarOf(Machine, TEXT("Roughness")), 0.4f);
		EXPECT_FLOAT_EQ(ScalarOf(Machine, TEXT("Specular")), 0.6f);
	}

	// Emission makes the plastic a default material glowing in its own colour.
	AdaRelay->Server_ChangeMaterialEmission(Copy, 2.f);
	ASSERT_TRUE(Session->TickUntil([&] { return Copy->BasicMaterial->MaterialType == EVornicMaterialType::eVornicDefault; }));
	for (const AVornicMaterial* Machine : {Plastic, Copy})
	{
		SCOPED_TRACE(Machine == Plastic ? "host" : "client");
		EXPECT_EQ(Machine->BasicMaterial->MaterialType, EVornicMaterialType::eVornicDefault);
		FLinearColor Glow;
		ASSERT_TRUE(Machine->BasicMaterial->GetVectorOverride(TEXT("Emission"), Glow));
		// The glow is the base colour times the strength sent: (0.5, 0.25, 0) times 2 gives (1,
		// 0.5, 0).
		EXPECT_FLOAT_EQ(Glow.R, 1.f);
		EXPECT_FLOAT_EQ(Glow.G, 0.5f);
		EXPECT_FLOAT_EQ(Glow.B, 0.f);
	}
}

// Follows state that was set before the client had a copy. The new copy asks the server, the
// answer comes back as JSON text, the copy keeps the parsed object, and the material is rebuilt
// from it. The second half sends answers that must not replace what is kept.
TEST_F(RelayMaterialsTest, ALateJoinersMaterialAndLightAskForTheServersState)
{
	// The host's material was edited before Ada's copy exists.
	AVornicMaterial* Paint = Host->SpawnActor<AVornicMaterial>();
	Paint->SetReplicates(true);
	Paint->SetEntityGuid(FVornicGUID::Generate(Package ? Package->GetPackageID() : 1));
	UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicPlastic,
		Paint->GetSceneData()->GetUnrealMaterial(TEXT("GeneralMaterialTranslucent")), Paint);
	Basic->SetScalarParameterValue(TEXT("Alpha"), 0.5f);
	Basic->SetScalarParameterValue(TEXT("Roughness"), 0.25f);
	Basic->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.f, 1.f, 0.f, 1.f));
	// True marks the material as edited, which is what makes its copy ask. The plain material
	// further down passes false and so serves as the counterexample.
	Paint->SetBasicMaterial(Basic, true);
	// A material as loaded: nothing to ask for.
	AVornicMaterial* Plain = Host->SpawnActor<AVornicMaterial>();
	Plain->SetReplicates(true);
	Plain->SetEntityGuid(FVornicGUID::Generate(Package ? Package->GetPackageID() : 1));
	Plain->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicPlastic, Paint->GetSceneData()->GetUnrealMaterial(TEXT("GeneralMaterial")), Plain), false);
	AVornicLightSourceNode* Lamp = Host->SpawnActor<AVornicLightSourceNode>();
	USpotLightComponent* Spot = NewObject<USpotLightComponent>(Lamp);
	// The intensity of 42 and the cone angle of 30 are looked for again in the answer, as
	// LightPower and as OuterConeAngle inside the SpotLight object.
	Spot->Intensity = 42.f;
	Spot->OuterConeAngle = 30.f;
	Lamp->LightComponent = Spot;
	// Only a light that differs from the document is asked for.
	Lamp->SetChanged(true);

	// Their copies ask after their network initialisation and keep what the server answers; the
	// material is rebuilt from it at once.
	AVornicMaterial* Copy = nullptr;
	AVornicMaterial* PlainCopy = nullptr;
	AVornicLightSourceNode* LampCopy = nullptr;
	// For the paint and the lamp the wait lasts until the server's answer is there. For the plain
	// material it lasts only until the copy exists, since no answer is due and waiting for one
	// would time out.
	ASSERT_TRUE(Session->TickUntil([&] {
		Copy = CopyOnAda(Paint);
		PlainCopy = CopyOnAda(Plain);
		LampCopy = CopyOnAda(Lamp);
		return Copy && Copy->PendingMaterialJson.IsValid() && PlainCopy && LampCopy && LampCopy->LightJson.IsValid();
	}));

	EXPECT_EQ(Copy->PendingMaterialJson->GetStringField(TEXT("MaterialType")), TEXT("Plastic"));
	EXPECT_DOUBLE_EQ(Copy->PendingMaterialJson->GetNumberField(TEXT("Alpha")), 0.5);
	EXPECT_EQ(LampCopy->LightJson->GetStringField(TEXT("LightType")), TEXT("Spot"));
	EXPECT_DOUBLE_EQ(LampCopy->LightJson->GetNumberField(TEXT("LightPower")), 42.0);
	EXPECT_DOUBLE_EQ(LampCopy->LightJson->GetObjectField(TEXT("SpotLight"))->GetNumberField(TEXT("OuterConeAngle")), 30.0);

	// This test never gives the client's copy a basic material itself, so the values checked from
	// here on come from the server.
	ASSERT_NE(Copy->BasicMaterial, nullptr);
	EXPECT_EQ(Copy->BasicMaterial->MaterialType, EVornicMaterialType::eVornicPlastic);
	EXPECT_EQ(Copy->BasicMaterial->ParentMaterialName, TEXT("GeneralMaterialTranslucent"));
	EXPECT_FLOAT_EQ(ScalarOf(Copy, TEXT("Roughness")), 0.25f);
	EXPECT_FLOAT_EQ(Copy->GetMaterialAlpha(), 0.5f);
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(Copy->BasicMaterial), FLinearColor(0.f, 1.f, 0.f, 1.f));

	// A text that is not a JSON object leaves the client's state as it was.
	const TSharedPtr<FJsonObject> KeptMaterial = Copy->PendingMaterialJson;
	// Holding the old objects keeps them alive, so a newly parsed object cannot get the same
	// address. That makes comparing pointers a reliable way to see whether an answer was taken.
	const TSharedPtr<FJsonObject> KeptLight = LampCopy->LightJson;
	UVornicGlobalRpcCaller* AdaRelayOnHost = AdaOnHost()->GetGlobalRpcCaller();
	// Three ways to fail: text that is no JSON, valid JSON whose root is an array, and an object
	// that breaks off before its value. The host passes its own actors, and the calls arrive with
	// Ada's copies of them.
	for (const TCHAR* Text : {TEXT("not json"), TEXT("[1, 2]"), TEXT("{\"Alpha\": ")})
	{
		AdaRelayOnHost->Client_MaterialUpdate(Paint, Text);
		AdaRelayOnHost->Client_LightUpdate(Lamp, Text);
	}
	// A later valid answer shows the bad ones were delivered and passed over.
	AdaRelayOnHost->Client_LightUpdate(Lamp, TEXT("{\"LightPower\":7}"));
	ASSERT_TRUE(Session->TickUntil([&] { return LampCopy->LightJson != KeptLight; }));
	EXPECT_EQ(Copy->PendingMaterialJson, KeptMaterial);
	EXPECT_DOUBLE_EQ(LampCopy->LightJson->GetNumberField(TEXT("LightPower")), 7.0);

	// The unedited material's copy asked for nothing: a later question and its answer travel behind
	// any it had asked, and it still holds no state.
	AdaRelay->Server_UpdateMaterialForLateUser(Copy, AdaPlayer());
	// The answer to this repeated question holds the same values as before, so only the change of
	// object shows that it has arrived.
	ASSERT_TRUE(Session->TickUntil([&] { return Copy->PendingMaterialJson != KeptMaterial; }));
	EXPECT_FALSE(PlainCopy->bChanged);
	EXPECT_FALSE(PlainCopy->PendingMaterialJson.IsValid()) << "an unedited material is not asked for";
}

// Each case types the same text into a writer node of its own. The host checks the node, filters
// the text by the variable's type, writes the variable and reports it to the room.
TEST_F(RelayMaterialsTest, TextFieldsSetSceneVariablesAndTellTheRoom)
{
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(GameState);
	Room->bActive = true;

	struct FCase
	{
		const char* Name;
		EVariableType Type;
		bool bGroups;
		bool bEditable;
		// When false, the writer shows a freshly made GUID while the call still names the case's
		// variable, so the two do not match.
		bool bBound;
		// What "-12.5.3x" leaves in the variable. The filter drops the second point and the x,
		// giving -12.53, and an integer keeps -12 of that. Unfiltered, a number is read up to the
		// second point, giving -12.5, and a string keeps the text whole.
		FString Expected;
	};
	// A number keeps its leading minus, its digits and its first point; a field that cannot be
	// edited, or that shows another variable, changes nothing.
	const FCase Cases[] = {
		{"number without groups is filtered", EVariableType::NUMBER, false, true, true, TEXT("-12.53")},
		{"whole number without groups is filtered", EVariableType::INTEGER, false, true, true, TEXT("-12")},
		{"number with groups is taken as typed", EVariableType::NUMBER, true, true, true, TEXT("-12.5")},
		{"text is taken as typed", EVariableType::STRING, false, true, true, TEXT("-12.5.3x")},
		{"a field that cannot be edited", EVariableType::STRING, false, false, true, TEXT("")},
		{"a field bound to another variable", EVariableType::STRING, false, true, false, TEXT("")},
	};
	// Kept in the order of Cases, so that one index finds a case, its variable and, for the first
	// four, its report.
	TArray<UEventsVariable*> Variables;
	for (const FCase& Case : Cases)
	{
		UEventsVariable* Variable = NewObject<UEventsVariable>(GameState->EventManagerActor);
		Variable->VariableType = Case.Type;
		Variable->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
		GameState->EventManagerActor->AddVariable(Variable);
		Variables.Add(Variable);
		AVornicVariableWriterNode* Copy = nullptr;
		AVornicVariableWriterNode* Writer = SpawnShared(Copy);
		ASSERT_TRUE(Writer && Copy);
		// These are set on the host's writer, and the call follows without waiting for them to
		// reach Ada. The outcome therefore depends on the host's values, not on what her copy
		// shows.
		Writer->bHasGroups = Case.bGroups;
		Writer->SetIsEditable(Case.bEditable);
		Writer->SetVariableGUID(Case.bBound ? Variable->VariableGUID : FVornicGUID::Generate(UVornicData::MainPackageID));
		AdaRelay->Server_SetTextFieldValue(TEXT("-12.5.3x"), Variable->VariableGUID, Copy);
	}
	// Four of the six cases write a variable. The wait accepts four or more and a few further
	// frames run, so a report wrongly made by one of the last two cases has time to appear before
	// the exact count is checked.
	ASSERT_TRUE(Session->TickUntil([&] { return Room->GetVariableReports().Num() >= 4; }));
	Session->TickFrames(3);
	for (int32 I = 0; I < Variables.Num(); ++I)
	{
		EXPECT_EQ(Variables[I]->ValueToString(), Cases[I].Expected) << Cases[I].Name;
	}
	ASSERT_EQ(Room->GetVariableReports().Num(), 4);
	for (int32 I = 0; I < 4; ++I)
	{
		// Reports come in the order of the calls, which is why the cases that change nothing have
		// to stay at the end of the table.
		EXPECT_EQ(Room->GetVariableReports()[I].Get(), Variables[I]);
	}
}

TEST_F(RelayMaterialsTest, SceneStatesApplyByKeyOnEveryMachine)
{
	AVornicSceneState* Copy = nullptr;
	AVornicSceneState* Other = Host->SpawnActor<AVornicSceneState>();
	AVornicSceneState* Evening = SpawnShared(Copy);
	ASSERT_TRUE(Evening && Copy && Other);
	Evening->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Other->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddSceneState(Evening);
	Package->AddSceneState(Other);

	// The key of the wrong package, and a key no state has, apply nothing.
	AdaRelay->Server_ApplySceneState(FVornicGUID(7, Evening->GetEntityGuid().Guid));
	AdaRelay->Server_ApplySceneState(FVornicGUID::Generate(UVornicData::MainPackageID));
	AdaRelay->Server_ApplySceneState(Evening->GetEntityGuid());
	// The valid key is sent last, so its effect shows that the two before it were handled. The
	// first of those has Evening's GUID under package 7, so both parts of a key must match. The
	// extra frames leave time for a second application, which would raise the count to 2.
	ASSERT_TRUE(Session->TickUntil([&] { return Copy->GetNumApplied() == 1; }));
	Session->TickFrames(3);
	EXPECT_EQ(Evening->GetNumApplied(), 1);
	EXPECT_EQ(Other->GetNumApplied(), 0);
	EXPECT_EQ(Copy->GetNumApplied(), 1);
}

TEST_F(RelayMaterialsTest, RecordedAudioReachesTheNamedAgentAsTheSendersTurn)
{
	const VornicAiTests::FAiServiceAddress Service;
	AVornicAiAgent* Guide = Host->SpawnActor<AVornicAiAgent>();
	// The relay finds the agent by this registered name. The chunk for "Nobody" finds none, so its
	// bytes must not turn up in the recording.
	GameState->AddAiAgent(TEXT("Guide"), Guide);
	ASSERT_NE(Guide->Connection, nullptr);
	AdaRelay->Server_AIAgentAppendAudio(TEXT("Nobody"), 5, {9, 9}, true, false);
	AdaRelay->Server_AIAgentAppendAudio(TEXT("Guide"), 5, {1, 2}, false, true);
	// The first flag marks the final chunk. {1, 2} is only stored; {3} completes speech 5 and
	// starts the turn with {1, 2, 3}. The second flag asks for a spoken reply.
	AdaRelay->Server_AIAgentAppendAudio(TEXT("Guide"), 5, {3}, true, true);
	// The voice turn runs at once: it waits for its transcription.
	ASSERT_TRUE(Session->TickUntil([&] { return Guide->Connection->bTurnActive; }));
	const FAiTurn& Turn = Guide->Connection->ActiveTurn;
	// The call carries no sender, so the requester comes from the controller that owns the relay:
	// on the host, that is the host's controller of Ada.
	EXPECT_EQ(Turn.Requester.Get(), AdaOnHost());
	EXPECT_EQ(Turn.SpeechId, 5);
	EXPECT_EQ(Turn.Audio, (TArray<uint8>{1, 2, 3}));
	EXPECT_TRUE(Turn.bHasAudio);
	EXPECT_TRUE(Turn.bSpeakReply);
	EXPECT_TRUE(Guide->IncomingAudio.IsEmpty());
}

// Conversions and bounds, on one machine ------------------------------------------------------------

TEST(RelayMaterialsUnits, AgentsKeepUploadsOfEachUserApartAndCutLongOnes)
{
	FPlayWorld World;
	const VornicAiTests::FAiServiceAddress Service;
	AVornicController* Player = World.LocalController;
	AVornicController* Other = World.GetWorld()->SpawnActor<AVornicController>();
	AVornicAiAgent* Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	ASSERT_NE(Agent->Connection, nullptr);
	// Both users send speech 1, so the number alone cannot tell the uploads apart. The final chunk
	// of Player yields {1, 3}, and the upload of Other, holding {2}, is the one entry left.
	Agent->ServerReceiveAudioChunk(Player, 1, {1}, false, false);
	Agent->ServerReceiveAudioChunk(Other, 1, {2}, false, false);
	Agent->ServerReceiveAudioChunk(Player, 1, {3}, true, false);
	ASSERT_TRUE(Agent->Connection->bTurnActive);
	EXPECT_EQ(Agent->Connection->ActiveTurn.Audio, (TArray<uint8>{1, 3}));
	EXPECT_FALSE(Agent->Connection->ActiveTurn.bSpeakReply);
	ASSERT_EQ(Agent->IncomingAudio.Num(), 1);

	// A recording is cut to its first 960000 bytes, also while its chunks come in.
	TArray<uint8> Huge;
	// With the byte already stored, the two chunks make 1 + 700000 + 700000 = 1400001 bytes, well
	// over the limit. Neither chunk exceeds it alone, so the sum must be what is limited.
	Huge.SetNumZeroed(700000);
	Agent->ServerReceiveAudioChunk(Other, 1, Huge, false, false);
	Agent->ServerReceiveAudioChunk(Other, 1, Huge, true, false);
	// Player's turn is still active, so this finished recording waits in the queue instead of
	// starting.
	ASSERT_EQ(Agent->Connection->PendingTurns.Num(), 1);
	EXPECT_EQ(Agent->Connection->PendingTurns[0].Audio.Num(), AVornicAiAgent::MaxSpeechBytes);
	// The later chunks are all zeros, so a leading 2 shows that the cut takes bytes from the end
	// and keeps the beginning.
	EXPECT_EQ(Agent->Connection->PendingTurns[0].Audio[0], 2);
	EXPECT_TRUE(Agent->IncomingAudio.IsEmpty());
}

TEST(RelayMaterialsUnits, ANetworkClientsRecordingLeavesInSlicesOf32KiBTheLastOneFinal)
{
	struct FCase
	{
		int32 Bytes;
		TArray<int32> Sizes;
	};
	// 70000 bytes split into 32768 + 32768 + 4464. Exactly 32768 bytes give one final slice with
	// no empty one after it, and an empty recording gives no slice at all, so the callback never
	// runs.
	for (const FCase& Case : {FCase{70000, {32768, 32768, 4464}}, FCase{32768, {32768}}, FCase{1, {1}}, FCase{0, {}}})
	{
		TArray<uint8> Audio;
		for (int32 I = 0; I < Case.Bytes; ++I)
		{
			// The cast wraps at 256, so byte 37 holds 259 - 256 = 3. The varying bytes let the
			// joined slices be compared by content as well as by length.
			Audio.Add(uint8(I * 7));
		}
		TArray<int32> Sizes;
		TArray<bool> Finals;
		TArray<uint8> Joined;
		AVornicAiAgent::ForEachUploadSlice(Audio, [&](TArray<uint8>&& Slice, bool bFinal) {
			Sizes.Add(Slice.Num());
			Finals.Add(bFinal);
			Joined.Append(Slice);
		});
		EXPECT_EQ(Sizes, Case.Sizes) << Case.Bytes;
		EXPECT_EQ(Joined, Audio) << Case.Bytes;
		for (int32 I = 0; I < Finals.Num(); ++I)
		{
			// The flag may be set on the last slice alone: the agent closes a recording at its
			// final chunk, so an earlier flag would split one recording into two turns.
			EXPECT_EQ(Finals[I], I + 1 == Finals.Num()) << Case.Bytes;
		}
	}
}

// Checks the JSON written for materials and lights without a network. Null input gives an invalid
// pointer, so callers have to test the result before reading fields from it.
TEST(RelayMaterialsUnits, JsonFormsOfMaterialsAndLights)
{
	FPlayWorld World;
	EXPECT_FALSE(FVornicMaterialUtils::ToJsonObject(nullptr).IsValid());
	EXPECT_FALSE(FVornicLightUtils::ToJsonObject(nullptr).IsValid());

	// A material without an alpha of its own is opaque.
	UVornicBasicMaterial* Mirror = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicMirror, nullptr, nullptr);
	TSharedPtr<FJsonObject> Json = FVornicMaterialUtils::ToJsonObject(Mirror);
	ASSERT_TRUE(Json.IsValid());
	EXPECT_EQ(Json->GetStringField(TEXT("MaterialType")), TEXT("Mirror"));
	EXPECT_DOUBLE_EQ(Json->GetNumberField(TEXT("Alpha")), 1.0);
	EXPECT_FALSE(Json->GetBoolField(TEXT("IsTranslucent")));
	EXPECT_FALSE(Json->GetBoolField(TEXT("HasOpacityTexture")));
	// Type names are read without regard to case; unknown ones read as the default type.
	EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeFromName(TEXT("metallicpaint")), EVornicMaterialType::eVornicMetallicPaint);
	EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeFromName(TEXT("Chrome")), EVornicMaterialType::eVornicDefault);
	EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeName(static_cast<EVornicMaterialType>(16)), TEXT(""));

	UPointLightComponent* Bulb = NewObject<UPointLightComponent>();
	Bulb->Intensity = 3.f;
	Bulb->AttenuationRadius = 250.f;
	Bulb->SetCastShadows(false);
	// False turns off the sRGB conversion. A full red channel is stored as 255 and reads back as
	// exactly 1, so the R field can be compared without a tolerance.
	Bulb->SetLightColor(FLinearColor(1.f, 0.f, 0.f, 1.f), false);
	TSharedPtr<FJsonObject> Light = FVornicLightUtils::ToJsonObject(Bulb);
	ASSERT_TRUE(Light.IsValid());
	EXPECT_EQ(Light->GetStringField(TEXT("LightType")), TEXT("Point"));
	EXPECT_DOUBLE_EQ(Light->GetNumberField(TEXT("LightPower")), 3.0);
	EXPECT_DOUBLE_EQ(Light->GetObjectField(TEXT("PointLight"))->GetNumberField(TEXT("AttenuationRadius")), 250.0);
	EXPECT_FALSE(Light->GetBoolField(TEXT("bCastShadows")));
	EXPECT_DOUBLE_EQ(Light->GetObjectField(TEXT("LightColor"))->GetNumberField(TEXT("R")), 1.0);
	// In the engine a spot light component is also a point light component, so the kind has to be
	// told apart with care. Sections of other kinds are left out entirely, and a reader must check
	// for a section before opening it.
	EXPECT_FALSE(Light->HasField(TEXT("SpotLight")));
	EXPECT_FALSE(Light->HasField(TEXT("IESLight")));
}
