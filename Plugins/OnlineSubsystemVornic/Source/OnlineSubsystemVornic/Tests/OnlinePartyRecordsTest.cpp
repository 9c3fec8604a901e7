// Lobby records filled from the service's lobby records, the readiness rules, and the lobby history
// written by one lobby and applied to another.
#include "AimedKeys.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlinePartyVornicTypes.h"
#include "Rest/VornicRestAPI.h"

#include <gtest/gtest.h>

namespace
{
	// Works on lobby records directly, without a web service or chat server: JSON texts are parsed
	// and given to FillFromJson, progress values are written straight into the session and member
	// fields, and the results are read back. The order matters, because refilling a session
	// replaces it and resets its server values, so progress is set after the fill. The history
	// test serialises one lobby and merges the result into a second one built from the same
	// record. The last test moves on to the party system and the map type that keep lobbies by id.
	TSharedPtr<FJsonObject> Json(const TCHAR* Text)
	{
		TSharedPtr<FJsonObject> Object;
		EXPECT_TRUE(FVornicRestAPI::StringToJSON(Text, Object)) << TCHAR_TO_UTF8(Text);
		return Object;
	}

	// The lobby starts with an id and a type only; host, members and sessions come from the fill.
	TSharedRef<FOnlinePartyVornic> MakeLobby()
	{
		return MakeShared<FOnlinePartyVornic>(MakeShared<const FOnlinePartyIdVornic>(TEXT("lob")), IOnlinePartySystemPrimary::GetPrimaryPartyTypeId());
	}
}

TEST(OnlinePartyRecords, LobbyMembersAndSessionsAreFilledFromTheServiceRecords)
{
	TSharedRef<FOnlinePartyVornic> Lobby = MakeLobby();
	// The record mixes in odd input on purpose: a fractional port, an unknown avatar type, a
	// member with nothing but an id, and a number where a member object belongs.
	Lobby->FillFromJson(Json(TEXT(R"({"guid":"lob","host":"h","network_version":"170000","game_session":{"guid":"gs","vrpackage_guid":"p","ip":"10.0.0.1","port":7777.9},)")
		TEXT(R"("lobby_users":[{"guid":"h","name":"Hal","status":"joined","user_avatars":[{"avatar_type":"HEAD","url":"u1"},{"avatar_type":"right_hand","url":"u2","use_avatar_right_hand":true},{"avatar_type":"tail","url":"x"}]},)")
		TEXT(R"({"guid":"m"},7]})")));
	// The bare 7 among the members is skipped without spoiling the entries before it.
	ASSERT_EQ(Lobby->Members.Num(), 2);
	// The member map ignores letter case, so "H" finds the member "h".
	TSharedPtr<FOnlinePartyMemberVornic> Host = Lobby->Members.FindChecked(TEXT("H"));
	EXPECT_TRUE(Host->IsJoined());
	EXPECT_EQ(Host->GetAvatarURL(), TEXT("u1"));
	EXPECT_EQ(Host->GetRightHandURL(), TEXT("u2"));
	FString UseOwn;
	EXPECT_TRUE(Host->GetUserAttribute(TEXT("USE_AVATAR_RIGHT_HAND"), UseOwn));
	// The JSON true is kept as the text "True", and its attribute is found under a name in other
	// letter case.
	EXPECT_EQ(UseOwn, TEXT("True"));
	EXPECT_FALSE(Host->GetUserAttribute(TEXT("tail_url"), UseOwn));
	// A member whose record has no name is shown as "Guest".
	EXPECT_EQ(Lobby->Members.FindChecked(TEXT("m"))->GetDisplayName(), TEXT("Guest"));
	// The port is cut to a whole number, not rounded: 7777.9 gives 7777.
	EXPECT_EQ(Lobby->GetGameCurrentSession()->GetConnectionString(), TEXT("10.0.0.1:7777"));
	EXPECT_EQ(Lobby->GetCurrentVRPackageGUID(), TEXT("p"));
	EXPECT_TRUE(Lobby->CanLocalUserInvite(FUniqueNetIdVornic(TEXT("h"))));
	// The host check compares ids letter for letter, unlike the member map, so "H" may not invite
	// where "h" may.
	EXPECT_FALSE(Lobby->CanLocalUserInvite(FUniqueNetIdVornic(TEXT("H"))));

	// A record without a session keeps it; one whose session has no id clears the current one; a
	// refill of the same session replaces it with its server values back at 0.
	Lobby->GetGameCurrentSession()->ServerDownloadProgress = 40;
	Lobby->FillFromJson(Json(TEXT(R"({"host":"h"})")));
	EXPECT_EQ(Lobby->GetGameCurrentSession()->ServerDownloadProgress, 40);
	Lobby->FillFromJson(Json(TEXT(R"({"host":"h","game_session":{"guid":"GS"}})")));
	// "GS" and "gs" are one key, so the refill replaces the entry and the count stays at 1.
	EXPECT_EQ(Lobby->GameSessions.Num(), 1);
	EXPECT_EQ(Lobby->GetGameCurrentSession()->ServerDownloadProgress, 0);
	// A session whose record has no status starts as "Pending".
	EXPECT_EQ(Lobby->GetGameCurrentSession()->Status, TEXT("Pending"));
	Lobby->FillFromJson(Json(TEXT(R"({"host":"h","game_session":{"ip":"x"}})")));
	EXPECT_FALSE(Lobby->GetGameCurrentSession().IsValid());
	// None of the three refills had a member list, and a missing list leaves the members as they
	// were.
	EXPECT_EQ(Lobby->Members.Num(), 2);
}

TEST(OnlinePartyRecords, ReadinessRulesFollowTheProgressValues)
{
	// Server values, this member's download and read, the host's read, an invited member's
	// download, and what the five rules give.
	struct FRow
	{
		const TCHAR* Ip;
		int32 ServerDownload;
		int32 ServerRead;
		int32 MyDownload;
		int32 MyRead;
		int32 HostRead;
		int32 InvitedDownload;
		bool bServerReady;
		bool bMeReady;
		bool bForce;
		bool bAll;
	};
	// The first row passes every rule and each later row changes one value. The server is ready
	// with an address, a download of 100 and a read above 0, so 50 passes and 0 does not. This
	// member also needs its own download at 100. Forcing a start also needs the server's and the
	// host's read at 100, and a start with everyone ready also needs the invited member.
	const FRow Rows[] = {
		{TEXT("10.0.0.1"), 100, 100, 100, 100, 100, 100, true, true, true, true},
		{TEXT(""), 100, 100, 100, 100, 100, 100, false, false, false, false},
		{TEXT("10.0.0.1"), 100, 50, 100, 100, 100, 100, true, true, false, false},
		{TEXT("10.0.0.1"), 100, 0, 100, 100, 100, 100, false, false, false, false},
		{TEXT("10.0.0.1"), 99, 100, 100, 100, 100, 100, false, false, false, false},
		{TEXT("10.0.0.1"), 100, 100, 99, 100, 100, 100, true, false, false, false},
		{TEXT("10.0.0.1"), 100, 100, 100, 100, 99, 100, true, true, false, false},
		// An invited member who has not downloaded: the start may be forced, not all are ready.
		{TEXT("10.0.0.1"), 100, 100, 100, 100, 100, 0, true, true, true, false},
	};
	for (const FRow& Row : Rows)
	{
		TSharedRef<FOnlinePartyVornic> Lobby = MakeLobby();
		Lobby->FillFromJson(Json(*FString::Printf(TEXT(R"({"host":"h","game_session":{"guid":"gs","vrpackage_guid":"Pkg","ip":"%s"},)")
			TEXT(R"("lobby_users":[{"guid":"h","status":"Joined"},{"guid":"me","status":"Joined"},{"guid":"inv","status":"Invited"}]})"), Row.Ip)));
		// The local user is a plain member, so its values and the host's are told apart.
		Lobby->LocalUserId = FUniqueNetIdVornic::Create(TEXT("me"));
		Lobby->GetGameCurrentSession()->ServerDownloadProgress = Row.ServerDownload;
		Lobby->GetGameCurrentSession()->ServerReadProgress = Row.ServerRead;
		// Memory is at 99 in each row and some rows still pass, so that figure does not hold back
		// a start.
		Lobby->GetGameCurrentSession()->ServerMemoryPercentage = 99;
		auto Set = [&](const TCHAR* Member, int32 Download, int32 Read)
		{
			TSharedPtr<FOnlinePartyMemberVornic> Entry = Lobby->Members.FindChecked(Member);
			// Keys ignore letter case.
			Entry->DownloadProgress.Add(TEXT("pkg"), Download);
			// Downloads are kept per package and reads per session, so the two maps have different
			// keys.
			Entry->ReadProgress.Add(TEXT("GS"), Read);
		};
		Set(TEXT("me"), Row.MyDownload, Row.MyRead);
		// The host's download is complete in each row; only its read varies.
		Set(TEXT("h"), 100, Row.HostRead);
		Set(TEXT("inv"), Row.InvitedDownload, Row.InvitedDownload);
		// The pointer difference is the row's index, printed when a check fails.
		EXPECT_EQ(Lobby->IsServerReadyForTravel(), Row.bServerReady) << &Row - Rows;
		EXPECT_EQ(Lobby->AmIReadyToTravel(), Row.bMeReady) << &Row - Rows;
		EXPECT_EQ(Lobby->CanForceStart(), Row.bForce) << &Row - Rows;
		EXPECT_EQ(Lobby->IsAllReadyToStart(), Row.bAll) << &Row - Rows;
	}
	// Without a current session nothing is ready.
	TSharedRef<FOnlinePartyVornic> Empty = MakeLobby();
	// Joined with "or", so a single rule that answers true without a session fails the check.
	EXPECT_FALSE(Empty->IsServerReadyForTravel() || Empty->AmIReadyToTravel() || Empty->CanForceStart() || Empty->IsAllReadyToStart());
}

TEST(OnlinePartyRecords, AHistoryCarriesTheProgressValuesToAnotherLobby)
{
	// Both lobbies are filled from this one record, so each id in the history has a match in the
	// joiner.
	const TCHAR* Record = TEXT(R"({"host":"h","game_session":{"guid":"gs","vrpackage_guid":"p","ip":"a"},"lobby_users":[{"guid":"h"},{"guid":"me"}]})");
	TSharedRef<FOnlinePartyVornic> Host = MakeLobby();
	Host->FillFromJson(Json(Record));
	Host->GetGameCurrentSession()->ServerDownloadProgress = 100;
	Host->GetGameCurrentSession()->ServerReadProgress = 40;
	Host->GetGameCurrentSession()->ServerMemoryPercentage = 12;
	Host->Members.FindChecked(TEXT("me"))->DownloadProgress.Add(TEXT("p"), 40);
	Host->Members.FindChecked(TEXT("h"))->ReadProgress.Add(TEXT("gs"), 100);
	FString Text;
	ASSERT_TRUE(FVornicRestAPI::JSONToString(Host->GetPartyHistoryJson(), Text, true));
	// The comparison is on text, so field order and whole-number form count. Only ids and progress
	// are carried, not the host or the address, and a member without values writes empty arrays.
	const FString Expected = TEXT(R"({"current_game_session":"gs","lobby_game_sessions":[{"guid":"gs","dedicated_server_download_progress":100,"dedicated_server_read_progress":40,)")
		TEXT(R"("dedicated_server_memory_percentage":12}],"lobby_users":[{"guid":"h","vrpackage_download_progress":[],"game_session_read_progress":[{"game_session_guid":"gs","progress":100}]},)")
		TEXT(R"({"guid":"me","vrpackage_download_progress":[{"vrpackage_guid":"p","progress":40}],"game_session_read_progress":[]}]})");
	EXPECT_EQ(Text, Expected) << TCHAR_TO_UTF8(*Text);

	TSharedRef<FOnlinePartyVornic> Joiner = MakeLobby();
	Joiner->FillFromJson(Json(Record));
	// The joiner starts with a higher value for "p" and one for a package the history does not
	// mention, to show how the two are merged.
	Joiner->Members.FindChecked(TEXT("me"))->DownloadProgress.Add(TEXT("p"), 100);
	Joiner->Members.FindChecked(TEXT("me"))->DownloadProgress.Add(TEXT("other"), 5);
	TSharedPtr<FJsonObject> History = Host->GetPartyHistoryJson();
	// Members and sessions the joiner does not have are ignored.
	History->SetArrayField(TEXT("lobby_users"), History->GetArrayField(TEXT("lobby_users")));
	EXPECT_TRUE(Joiner->UpdateFromHistoryJson(History));
	EXPECT_EQ(Joiner->GetGameCurrentSession()->ServerReadProgress, 40);
	// The history's value wins even when it is lower: 100 becomes 40. The merge goes key by key,
	// so "other" keeps its 5.
	EXPECT_EQ(Joiner->Members.FindChecked(TEXT("me"))->DownloadProgress.FindChecked(TEXT("p")), 40);
	EXPECT_EQ(Joiner->Members.FindChecked(TEXT("me"))->DownloadProgress.FindChecked(TEXT("other")), 5);
	// A history in which nothing matches still returns true, and it adds neither the stranger nor
	// the session gs2.
	EXPECT_TRUE(Joiner->UpdateFromHistoryJson(Json(TEXT(R"({"lobby_users":[{"guid":"stranger","vrpackage_download_progress":[{"vrpackage_guid":"p","progress":1}]}],"lobby_game_sessions":[{"guid":"gs2"}]})"))));
	EXPECT_EQ(Joiner->Members.Num(), 2);
	EXPECT_EQ(Joiner->GameSessions.Num(), 1);
	// A null history is accepted as one with nothing to apply.
	EXPECT_TRUE(Joiner->UpdateFromHistoryJson(nullptr));

	// Events held for a lobby that is not loaded are capped.
	for (int32 Index = 0; Index < FOnlinePartyVornic::MaxPendingEvents + 5; ++Index)
	{
		Joiner->HoldEvent(MakeShared<FJsonObject>(), FVornicXMPPSender());
	}
	// Five more events were offered than the cap allows, and the count stops at the cap.
	EXPECT_EQ(Joiner->PendingEvents.Num(), FOnlinePartyVornic::MaxPendingEvents);
}

TEST(OnlinePartyRecords, LobbyIdsThatDifferOnlyInLetterCaseAreTwoLobbiesAndSpreadOverTheMap)
{
	// 4,096 writings of one id, as a service or a sender may give them to aim at one hash of a case-blind map.
	const TArray<FString> Ids = AimedKeys::CaseVariants(TEXT("lobbyabcdefgh"), 4096);
	// Creating and finding lobbies needs no subsystem behind the party system.
	FOnlinePartySystemVornic Parties(nullptr);
	for (const FString& Id : Ids)
	{
		Parties.GetOrCreateParty(FOnlinePartyIdVornic(Id));
	}
	// Each spelling got a record of its own; a map that ignored letter case would have merged them
	// into one.
	EXPECT_EQ(Parties.NumParties(), Ids.Num());
	for (const FString& Id : {Ids[0], Ids[77], Ids.Last()})
	{
		const TSharedPtr<FOnlinePartyVornic> Found = Parties.FindParty(FOnlinePartyIdVornic(Id));
		ASSERT_TRUE(Found.IsValid());
		// The comparison is made case-sensitive explicitly because FString's == ignores letter
		// case and would accept any of the other lobbies.
		EXPECT_TRUE(Found->PartyId->ToString().Equals(Id, ESearchCase::CaseSensitive));
	}
	// The 13 letters allow 8,192 spellings and 4,096 were made; this one is not among them.
	// Finding must not create a record or fall back to a near match.
	EXPECT_FALSE(Parties.FindParty(FOnlinePartyIdVornic(TEXT("lobbyabcdefgH"))).IsValid());

	// The map the lobbies are kept in spreads them as random ids: about ten in the fullest bucket.
	TLobbyIdMap<int32> Map;
	for (const FString& Id : Ids)
	{
		Map.Add(Id, 0);
	}
	// The limit of 32 leaves room above the expected ten, while a hash that ignored letter case
	// would chain all 4,096 ids in one bucket.
	EXPECT_LE(Map.GetLongestBucketChain(), 32);
}
