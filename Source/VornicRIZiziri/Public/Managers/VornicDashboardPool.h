// The shared notes of a training run as the dashboard holds them: entries, replies to them and the
// names of their writers.
#pragma once

#include "CoreMinimal.h"

struct VORNICRIZIZIRI_API FVornicDashboardEntry
{
	FString Eid;
	// The card the note was filed under.
	FString CardCid;
	FString Title;
	FString Text;
	FString Who;
	FString UserGuid;
	// Display time, newest sorting first.
	FString When;
	// The writer's word for how the note came ("voluntary", "triggered", ...).
	FString Origin;
	float Yaw = 0.0f;
	TArray<FString> Snapshots;
	TArray<FString> Audios;
	FString StrokesUrl;
	int32 StrokeCount = 0;
};

struct VORNICRIZIZIRI_API FVornicDashboardReplyRow
{
	FString Rid;
	// The entry replied to.
	FString Eid;
	FString Who;
	FString UserGuid;
	FString Text;
	FString When;
	// False for replies written in the dashboard's own pages.
	bool bFromViewer = true;
	TArray<FString> Snapshots;
	TArray<FString> Audios;
};

struct VORNICRIZIZIRI_API FVornicDashboardPool
{
	// Newest first.
	TArray<FVornicDashboardEntry> Entries;
	// In the order the dashboard answered.
	TArray<FVornicDashboardReplyRow> Replies;
	// User identifier to display name.
	TMap<FString, FString> Users;
};
