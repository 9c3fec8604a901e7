// The plain records in which the portal shows people: contacts, groups, conversations, chat
// messages, contacts to invite, notifications and collaboration participants, and the structured
// people action the people screens raise. Rows carry an opaque key made by the people controller;
// screens hand the key back with an action and never name a person by display name, so names
// holding "," or "|" and two people of one name stay apart. One set of records serves the lobby,
// the share modal and the people drawer and notification screens; the fields carry the names
// those screens read (TimeText, Preview, MessageCount, Members, kind Other).
#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/DateTime.h"

struct FVornicNewPortalContact
{
	// Opaque row key; the same key names the person's chat thread.
	FString Key;
	// Display name, or the e-mail when the account has none.
	FString Name;
	// The e-mail; empty when Name already is the e-mail.
	FString Subtitle;
	FString Email;
	bool bOnline = false;
	// The row comes from the blocked list.
	bool bBlocked = false;
	// Unread messages from this person: the preview data sets it, the people controller leaves 0.
	int32 UnreadCount = 0;
};

struct FVornicNewPortalGroup
{
	FString Key;
	FString Name;
	int32 MemberCount = 0;
	// Display names of the members in member order, and their contact row keys in the same order.
	TArray<FString> Members;
	TArray<FString> MemberKeys;
};

struct FVornicNewPortalConversation
{
	// The chat key of the partner (the key of the partner's contact row when it is a contact).
	FString Key;
	FString Name;
	// Filled by the people screens when a live message arrives.
	FString Preview;
	FString TimeText;
	// Messages the web service counts for the conversation.
	int32 MessageCount = 0;
	// The partner is online: the preview data sets it, the people controller leaves it false.
	bool bOnline = false;
};

struct FVornicNewPortalChatMessage
{
	FString Text;
	// Shown when Time is zero: the date text as received, or "now".
	FString TimeText;
	// Local time; zero when there is none.
	FDateTime Time;
	FString SenderName;
	bool bMine = false;
	bool bFromHost = false;
	bool bSystem = false;
	// A message of the user's that the web service did not take.
	bool bUnsent = false;
};

struct FVornicNewPortalNewContact
{
	// Trimmed at both ends.
	FString Email;
	// Key of the group row to add the contact to; empty for none.
	FString Group;
};

enum class EVornicNewPortalNotificationKind : uint8
{
	Shared = 0,
	Collaboration = 1,
	Received = 2,
	Other = 3,
	Message = 4,
};

struct FVornicNewPortalNotification
{
	// The notification's GUID.
	FString Id;
	FString Text;
	FString TimeText;
	EVornicNewPortalNotificationKind Kind = EVornicNewPortalNotificationKind::Shared;
	bool bUnread = false;
};

struct FVornicNewPortalCollabParticipant
{
	FString Name;
	// The user GUID, or "peer:" and the relay peer id.
	FString Id;
	bool bIsHost = false;
	FString State;
	bool bMicOn = true;
	bool bSpeaking = false;
	FLinearColor AvatarColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
	FLinearColor StateColor = FLinearColor(0.13f, 0.77f, 0.37f, 1.f);
};

// One action of the people screens, with the rows it acts on named by their keys.
struct FVornicNewPortalPeopleAction
{
	// "Contacts.AddCommit", "Contacts.Delete", "Contacts.Block", "Contacts.Unblock", "Groups.Saved",
	// "Groups.Delete", "Chat.Opened", "Chat.Send", "Chat.Copy".
	FString Action;
	// The rows acted on; for "Groups.Saved" the group's members.
	TArray<FString> Keys;
	// "Groups.Saved": key of the edited group, empty for a new group.
	FString GroupKey;
	// "Groups.Saved": the group's name; "Chat.Send" and "Chat.Copy": the text.
	FString Text;
	// "Chat.Send": the screen's number for the echoed message, handed back when the send fails.
	int32 LocalId = 0;
	// "Contacts.AddCommit".
	TArray<FVornicNewPortalNewContact> NewContacts;
};

// Whether a conversation list has a row with messages counted.
inline bool VornicNewPortalHasUnread(const TArray<FVornicNewPortalConversation>& Conversations)
{
	return Conversations.ContainsByPredicate([](const FVornicNewPortalConversation& Row) { return Row.MessageCount > 0; });
}
