/*
 * Builds member, model and peer records from JSON objects, and writes a model's info back to JSON.
 * Each reader starts from a default record and fills it key by key through shared helpers that
 * take a fallback value. User ids arrive as text and pass through one parser, so members and peers
 * both hold -1 when the text is not numeric.
 */
#include "Collab/VornicCollabRecords.h"

#include "Collab/VornicCollab.h"

int64 VornicCollabUserId(const FString& Text)
{
	// IsNumeric accepts a sign and a decimal point, so "42.7" gives 42, while "a42" and empty text
	// give -1.
	return Text.IsNumeric() ? FCString::Atoi64(*Text) : -1;
}

FVornicCollabMember FVornicCollabMember::FromJson(const TSharedPtr<FJsonObject>& Object)
{
	using namespace VornicCollab;
	FVornicCollabMember Member;
	if (!Object.IsValid())
	{
		return Member;
	}
	Member.UserGuid = JsonString(Object, TEXT("guid"), FString());
	// The key "guid" wins; "user_guid" is consulted only when it yields nothing.
	if (Member.UserGuid.IsEmpty())
	{
		Member.UserGuid = JsonString(Object, TEXT("user_guid"), FString());
	}
	Member.Name = JsonString(Object, TEXT("name"), FString());
	Member.Email = JsonString(Object, TEXT("email"), FString());
	Member.Status = JsonString(Object, TEXT("status"), TEXT("Joined"));
	Member.JoinSource = JsonString(Object, TEXT("join_source"), FString());
	Member.PreferredColor = JsonString(Object, TEXT("preferred_color"), FString());
	Member.NetworkVersion = JsonString(Object, TEXT("network_version"), FString());
	Member.bCompatibleVersion = JsonBool(Object, TEXT("compatible_version"), true);
	Member.UserId = VornicCollabUserId(JsonString(Object, TEXT("user_id"), FString()));
	return Member;
}

// These four keys must match those in FromInfoJson, or a model loses fields on a round trip.
TSharedRef<FJsonObject> FVornicCollabModel::InfoToJson() const
{
	const TSharedRef<FJsonObject> Info = MakeShared<FJsonObject>();
	Info->SetStringField(TEXT("guid"), Guid);
	Info->SetStringField(TEXT("title"), Title);
	Info->SetStringField(TEXT("publisher"), Publisher);
	Info->SetStringField(TEXT("thumbnail"), Thumbnail);
	return Info;
}

FVornicCollabModel FVornicCollabModel::FromInfoJson(const TSharedPtr<FJsonObject>& Info)
{
	using namespace VornicCollab;
	FVornicCollabModel Model;
	Model.Guid = JsonString(Info, TEXT("guid"), FString());
	Model.Title = JsonString(Info, TEXT("title"), FString());
	Model.Publisher = JsonString(Info, TEXT("publisher"), FString());
	Model.Thumbnail = JsonString(Info, TEXT("thumbnail"), FString());
	return Model;
}

FVornicRelayPeer FVornicRelayPeer::FromJson(const TSharedPtr<FJsonObject>& Object)
{
	using namespace VornicCollab;
	FVornicRelayPeer Peer;
	// Numbers beyond 32 bits are clamped before they are truncated.
	const auto Whole = [&Object](const TCHAR* Key, double Default) {
		const double Value = JsonNumber(Object, Key, Default);
		// Converting an out-of-range double to int32 is undefined, hence the clamp: 3e9 becomes
		// 2147483647, and 2.9 becomes 2. NaN and infinity take the default instead.
		return FMath::IsFinite(Value) ? int32(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32))) : int32(Default);
	};
	Peer.Id = Whole(TEXT("id"), -1.0);
	Peer.Color = Whole(TEXT("color"), 0.0);
	Peer.Name = JsonString(Object, TEXT("name"), FString());
	Peer.Avatar = JsonString(Object, TEXT("avatar"), FString());
	Peer.LeftHand = JsonString(Object, TEXT("lhand"), FString());
	Peer.RightHand = JsonString(Object, TEXT("rhand"), FString());
	Peer.Voice = JsonString(Object, TEXT("voice"), FString());
	Peer.Uid = VornicCollabUserId(JsonString(Object, TEXT("uid"), FString()));
	// The fallback is false, so a peer counts as verified only when the object says so.
	Peer.bVerified = JsonBool(Object, TEXT("verified"), false);
	return Peer;
}
