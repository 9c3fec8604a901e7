// The response nodes of the dynamic event graph: flow control, cloud attributes, hand attachment, the
// AI key and agent, learning reports and the Lua script response (the fallback of every response
// name the graph does not know).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "VornicDynamicResponses.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseDelay : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseBranch : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseBranchOnExpression : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseLoop : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseSetCloudAttribute : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseGetCloudAttribute : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseDoThen : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseAttachToHand : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseAttachSequenceToHand : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseValidAiKey : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseAiAgentStopListenWithText : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseReport : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseReportScore : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicResponseScript : public UVornicDynamicNode
{
	GENERATED_BODY()
};
