// An HTTP request made by a script: its data record travels whole between machines.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicLuaHttpRequest.generated.h"

USTRUCT()
struct VORNICRIZIZIRI_API FVornicLuaHttpRequestData
{
	GENERATED_BODY()

	UPROPERTY()
	FString ResponseContentAsString;
	UPROPERTY()
	TArray<uint8> ResponseContent;
	UPROPERTY()
	int32 ResponseCode = 0;
	UPROPERTY()
	TMap<FString, FString> HeadersMap;
	UPROPERTY()
	FString Verb;
	UPROPERTY()
	FString Endpoint;
	UPROPERTY()
	bool bSuccessful = false;
	UPROPERTY()
	FString JsonRequest;
	UPROPERTY()
	FString JsonResponse;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaHttpRequest : public UObject
{
	GENERATED_BODY()

public:
	void AddHeader(const FString& Key, const FString& Value) { RequestData.HeadersMap.Add(Key, Value); }

	UPROPERTY()
	FVornicLuaHttpRequestData RequestData;
};
