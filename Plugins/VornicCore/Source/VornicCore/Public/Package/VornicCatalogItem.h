// One node of a catalog tree: a category holding further nodes, or a model item.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCatalogItem.generated.h"

class UTexture2D;

UCLASS()
class VORNICCORE_API UVornicCatalogItem : public UObject
{
	GENERATED_BODY()

public:
	// The display name: the catalog's "name", or for an entry of a catalog list the entry's base name.
	UPROPERTY()
	FString Name;
	// The thumbnail's path or address.
	UPROPERTY()
	FString ImageUrl;
	// The node's own location: its "URL", or the catalog file or address it was opened from.
	UPROPERTY()
	FString Url;
	// Where a root opened from a file or address was found (its folder); empty below the root.
	UPROPERTY()
	FString BaseUrl;
	// The location of the catalog list the node came from; empty when it was not opened through one.
	UPROPERTY()
	FString ListUrl;
	// The node's own catalog has been read, so its children are known.
	UPROPERTY()
	bool bLoaded = false;
	// A model item (its "type" is not "category"); false for a category.
	UPROPERTY()
	bool bIsItem = false;
	UPROPERTY()
	UTexture2D* Texture2D = nullptr;
	UPROPERTY()
	TArray<UVornicCatalogItem*> Children;

	TWeakObjectPtr<UVornicCatalogItem> Parent;

	// The node's location joined onto its parents' (or onto the root's base) and normalised.
	FString GetUrl() const;
	// Joins a location onto a base location ("a/b" + "../c" = "a/c"); an absolute location or an
	// address with a scheme stands alone.
	static FString JoinLocation(const FString& Base, const FString& Location);
};
