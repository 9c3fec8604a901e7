// Media sources: what a media player opens (a file, or the address of a stream).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MediaSource.generated.h"

UCLASS(Abstract, BlueprintType)
class MEDIA_API UMediaSource : public UObject
{
	GENERATED_BODY()
public:
	// The address the player opens ("file://..." for files).
	virtual FString GetUrl() const { return FString(); }
	// Whether the source can be opened at all (a file source: the file exists).
	virtual bool Validate() const { return false; }
};

UCLASS(BlueprintType)
class MEDIA_API UFileMediaSource : public UMediaSource
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FString FilePath;

	void SetFilePath(const FString& Path) { FilePath = Path; }
	// The path made absolute against the project folder when it is relative.
	FString GetFullPath() const;
	FString GetUrl() const override;
	bool Validate() const override;
};

UCLASS(BlueprintType)
class MEDIA_API UStreamMediaSource : public UMediaSource
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FString StreamUrl;

	FString GetUrl() const override { return StreamUrl; }
	bool Validate() const override { return StreamUrl.Contains(TEXT("://")); }
};
