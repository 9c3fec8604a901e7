// Records of the xAPI statements the viewer sends. A part is "not set" when its text is empty, its
// map or list has no entries, or its number is negative; such parts are left out of the JSON that
// the learning record client posts.
#pragma once

#include "CoreMinimal.h"
#include "VornicxAPITypes.generated.h"

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIActorAccount
{
	GENERATED_BODY()

	UPROPERTY()
	FString homePage;
	UPROPERTY()
	FString name;
	// Older names of homePage and name; written under those keys, and win over them.
	UPROPERTY()
	FString accountServiceHomePage;
	UPROPERTY()
	FString accountName;

	bool IsEmpty() const { return homePage.IsEmpty() && name.IsEmpty() && accountServiceHomePage.IsEmpty() && accountName.IsEmpty(); }
};

// Who did it.
USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIActor
{
	GENERATED_BODY()

	UPROPERTY()
	FString objectType;
	UPROPERTY()
	FString mbox;
	UPROPERTY()
	FVRxAPIActorAccount account;
	UPROPERTY()
	FString name;

	bool IsEmpty() const { return objectType.IsEmpty() && mbox.IsEmpty() && name.IsEmpty() && account.IsEmpty(); }
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIVerb
{
	GENERATED_BODY()

	UPROPERTY()
	FString id;
	// Language tag to display word.
	UPROPERTY()
	TMap<FString, FString> display;
};

// An item of the grouping and the parent lists.
USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIContextActivitiesGroupingItem
{
	GENERATED_BODY()

	UPROPERTY()
	FString id;
	UPROPERTY()
	FString objectType;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIContextActivitiesCategoryItemDefinition
{
	GENERATED_BODY()

	UPROPERTY()
	TMap<FString, FString> name;
	UPROPERTY()
	TMap<FString, FString> description;
	UPROPERTY()
	FString type;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIContextActivitiesCategoryItem
{
	GENERATED_BODY()

	UPROPERTY()
	FString id;
	UPROPERTY()
	FVRxAPIContextActivitiesCategoryItemDefinition definition;
	UPROPERTY()
	FString objectType;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIContextActivities
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FVRxAPIContextActivitiesGroupingItem> grouping;
	UPROPERTY()
	TArray<FVRxAPIContextActivitiesCategoryItem> category;
	UPROPERTY()
	TArray<FVRxAPIContextActivitiesGroupingItem> parent;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIContext
{
	GENERATED_BODY()

	UPROPERTY()
	FString registration;
	UPROPERTY()
	FVRxAPIContextActivities contextActivities;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIAuthority
{
	GENERATED_BODY()

	UPROPERTY()
	FString objectType;
	UPROPERTY()
	FVRxAPIActorAccount account;
	UPROPERTY()
	FString name;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIObjectDefinitionChoicesItem
{
	GENERATED_BODY()

	UPROPERTY()
	FString id;
	UPROPERTY()
	TMap<FString, FString> description;
	UPROPERTY()
	TMap<FString, FString> name;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIObjectDefinition
{
	GENERATED_BODY()

	UPROPERTY()
	TMap<FString, FString> description;
	UPROPERTY()
	TMap<FString, FString> name;
	// Extension IRI to value text.
	UPROPERTY()
	TMap<FString, FString> extensions;
	UPROPERTY()
	FString type;
	UPROPERTY()
	TArray<FString> correctResponsesPattern;
	UPROPERTY()
	FString interactionType;
	UPROPERTY()
	TArray<FVRxAPIObjectDefinitionChoicesItem> choices;

	bool IsEmpty() const
	{
		return description.IsEmpty() && name.IsEmpty() && extensions.IsEmpty() && type.IsEmpty() && correctResponsesPattern.IsEmpty()
			&& interactionType.IsEmpty() && choices.IsEmpty();
	}
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIObject
{
	GENERATED_BODY()

	UPROPERTY()
	FString id;
	UPROPERTY()
	FVRxAPIObjectDefinition definition;
	UPROPERTY()
	FString objectType;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIResultScore
{
	GENERATED_BODY()

	UPROPERTY()
	float scaled = -1.0f;
	UPROPERTY()
	float raw = -1.0f;
	UPROPERTY()
	float min = -1.0f;
	UPROPERTY()
	float max = -1.0f;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIResult
{
	GENERATED_BODY()

	// Negative: not set; 0 false; above 0 true.
	UPROPERTY()
	int32 success = -1;
	UPROPERTY()
	FString response;
	UPROPERTY()
	FVRxAPIResultScore score;
	// Like success.
	UPROPERTY()
	int32 completion = -1;
	// ISO 8601 duration as FVornicxAPI::ConvertToIsoTime makes it.
	UPROPERTY()
	FString duration;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIStatement
{
	GENERATED_BODY()

	UPROPERTY()
	FString id;
	// Replaced by the client's learner when sent.
	UPROPERTY()
	FVRxAPIActor actor;
	UPROPERTY()
	FVRxAPIVerb verb;
	UPROPERTY()
	FVRxAPIResult result;
	// Its registration is replaced by the client's when sent.
	UPROPERTY()
	FVRxAPIContext context;
	// Senders leave the next four empty: the store fills them.
	UPROPERTY()
	FString timestamp;
	UPROPERTY()
	FString stored;
	UPROPERTY()
	FVRxAPIAuthority authority;
	UPROPERTY()
	FString version;
	UPROPERTY()
	FVRxAPIObject object;
};
