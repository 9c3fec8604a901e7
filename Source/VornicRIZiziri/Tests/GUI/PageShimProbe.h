// Stands where a scene page's bridge object stands (window.ue.vornicpage) and records each call as
// "method|argument|...", with a user flag as 1 or 0.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PageShimProbe.generated.h"

// Turns each call into one line of text, so a test can check what a page sent by comparing
// strings. The reflected methods hand their name and arguments to Add, which joins them and
// appends the result to Calls, keeping repeats and order of arrival.
UCLASS()
class UPageShimProbe : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void triggerevent(const FString& Id, const FString& Value, bool User) { Add({TEXT("triggerevent"), Id, Value, Flag(User)}); }
	UFUNCTION()
	void playanimation(const FString& Id, bool User) { Add({TEXT("playanimation"), Id, Flag(User)}); }
	UFUNCTION()
	void setvariant(const FString& Id, const FString& Json, bool User) { Add({TEXT("setvariant"), Id, Json, Flag(User)}); }
	UFUNCTION()
	void setvariablebyguid(const FString& Guid, const FString& Value, bool User) { Add({TEXT("setvariablebyguid"), Guid, Value, Flag(User)}); }
	UFUNCTION()
	void setvariablebyname(const FString& Name, const FString& Value, bool User) { Add({TEXT("setvariablebyname"), Name, Value, Flag(User)}); }
	UFUNCTION()
	void openurl(const FString& Url) { Add({TEXT("openurl"), Url}); }
	UFUNCTION()
	void fieldfocus(const FString& State) { Add({TEXT("fieldfocus"), State}); }
	// What the test page itself reports.
	UFUNCTION()
	void report(const FString& Text) { Add({TEXT("report"), Text}); }

	// Matches a whole entry, not a part of it, and ignores letter case as FString equality does.
	bool Has(const FString& Call) const { return Calls.Contains(Call); }

	TArray<FString> Calls;

private:
	static FString Flag(bool bUser) { return bUser ? TEXT("1") : TEXT("0"); }
	// An event "door" with value "open" from the user becomes "triggerevent|door|open|1"; an empty
	// value keeps its place, as in "triggerevent|door||1".
	void Add(std::initializer_list<FString> Parts) { Calls.Add(FString::Join(TArray<FString>(Parts), TEXT("|"))); }
};
