// A room session's end and languages: only the host ends the room, once, and its own waits fail then;
// the lobby's end takes a guest out only when the host has gone from the room; the host's languages
// reach a guest.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicCollabSceneSession.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	using RoomLifecycle = FHostAndGuestRoom;
}

TEST_F(RoomLifecycle, OnlyTheHostEndsTheRoomOnceAndItsOwnWaitsFailThen)
{
	// A guest's session announces no end.
	Guest.Session->AnnounceEnd(EVornicCollabEndReason::Ended);
	Relay.Deliver();
	EXPECT_TRUE(Relay.Of(TEXT("end")).IsEmpty());
	EXPECT_FALSE(Guest.Session->IsLeft());

	int32 Failed = 0;
	Host.Session->AwaitResult(TEXT("ask|2#1"), [&Failed](const TSharedRef<FJsonObject>&) { ++Failed; });
	ASSERT_EQ(Host.Session->NumAwaitedResults(), 1);
	// The session's time ran out: the room hears it, the host has left and nothing answers it now.
	Host.Session->AnnounceEnd(EVornicCollabEndReason::OutOfTime);
	Host.Session->AnnounceEnd(EVornicCollabEndReason::Ended);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Ends = Relay.Of(TEXT("end"));
	ASSERT_EQ(Ends.Num(), 1);
	EXPECT_EQ(Ends[0]->GetStringField(TEXT("why")), TEXT("out-of-time"));
	EXPECT_TRUE(Host.Session->IsLeft());
	EXPECT_EQ(Failed, 1);
	EXPECT_EQ(Host.Session->NumAwaitedResults(), 0);
	EXPECT_TRUE(Guest.Session->IsLeft());
	EXPECT_EQ(Guest.Session->EndReason, EVornicCollabEndReason::OutOfTime);
	// A left host ends nothing again.
	Host.Session->EndSessionForAll();
	Relay.Deliver();
	EXPECT_EQ(Relay.Of(TEXT("end")).Num(), 1);
}

TEST_F(RoomLifecycle, TheLobbysEndTakesAGuestOutOnlyOnceTheHostHasGoneFromTheRoom)
{
	ASSERT_EQ(Guest.Session->HostPeerId, Host.PeerId);
	// The host is still in the room: its own "end" decides.
	Guest.Session->HandleEndedInLobby();
	EXPECT_FALSE(Guest.Session->IsLeft());
	Host.Session->HandleEndedInLobby();
	EXPECT_FALSE(Host.Session->IsLeft());
	Guest.Session->RemovePeer(Host.PeerId);
	Guest.Session->HandleEndedInLobby();
	EXPECT_TRUE(Guest.Session->IsLeft());
	EXPECT_EQ(Guest.Session->EndReason, EVornicCollabEndReason::Ended);
}

TEST(RoomLanguages, TheHostsVoiceLanguageIsTakenAndAWrittenOneOnlyWhereNoneIsSet)
{
	// Machines without a lobby: the voice model is not fetched, the language switches all the same.
	FTestWorld Engine;
	FViewerMachine Host(nullptr, 1, true);
	FViewerMachine Guest(nullptr, 2, false);
	FViewerMachine Reader(nullptr, 3, false);
	Reader.Machine.GameState->SetSelectedWrittenLanguageTag(TEXT("de"));
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest, &Reader});
	Host.Machine.GameState->SetSelectedVoiceCommandsLanguageTag(TEXT("fr-FR"));
	Host.Machine.GameState->SetSelectedWrittenLanguageTag(TEXT("fr"));
	Host.Session->AnnounceHost();
	Relay.Deliver();
	for (const FViewerMachine* M : {&Guest, &Reader})
	{
		EXPECT_EQ(M->Machine.GameState->GetSelectedVoiceCommandsLanguageTag(), TEXT("fr-FR")) << M->PeerId;
		EXPECT_TRUE(M->Session->PendingVoiceLanguage.IsEmpty()) << M->PeerId;
	}
	EXPECT_EQ(Guest.Machine.GameState->GetSelectedWrittenLanguageTag(), TEXT("fr"));
	EXPECT_EQ(Reader.Machine.GameState->GetSelectedWrittenLanguageTag(), TEXT("de")) << "a machine with a written language keeps it";
}

TEST_F(RoomLifecycle, AVoiceLanguageWhoseModelCannotBeFetchedSwitchesAndOneUnderWayIsNotAskedAgain)
{
	// The lobby's manager tries to fetch the model; no model store is set up here, so the fetch fails
	// and the language switches all the same.
	ASSERT_NE(UVornicCollabManager::Get(Guest.Session), nullptr);
	Host.Machine.GameState->SetSelectedVoiceCommandsLanguageTag(TEXT("fr-FR"));
	Host.Session->AnnounceHost();
	Relay.Deliver();
	EXPECT_EQ(Guest.Machine.GameState->GetSelectedVoiceCommandsLanguageTag(), TEXT("fr-FR"));
	EXPECT_TRUE(Guest.Session->PendingVoiceLanguage.IsEmpty());

	// A language whose model is on its way (in another letter case) is not asked for again; one
	// already selected (in another letter case) changes nothing either.
	Guest.Session->PendingVoiceLanguage = TEXT("es-ES");
	for (const TCHAR* Voice : {TEXT("ES-es"), TEXT("FR-fr")})
	{
		Host.Machine.GameState->SetSelectedVoiceCommandsLanguageTag(Voice);
		Host.Session->AnnounceHost();
		Relay.Deliver();
		EXPECT_EQ(Guest.Machine.GameState->GetSelectedVoiceCommandsLanguageTag(), TEXT("fr-FR")) << TCHAR_TO_UTF8(Voice);
		EXPECT_EQ(Guest.Session->PendingVoiceLanguage, TEXT("es-ES")) << TCHAR_TO_UTF8(Voice);
	}
	// The host never takes a "lang".
	EXPECT_EQ(Host.Machine.GameState->GetSelectedVoiceCommandsLanguageTag(), TEXT("FR-fr"));
}
