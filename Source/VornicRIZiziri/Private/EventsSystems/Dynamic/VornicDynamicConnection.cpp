#include "EventsSystems/Dynamic/VornicDynamicConnection.h"

#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/VornicEventManager.h"

bool UVornicDynamicConnection::FinalizeLoad()
{
	const AVornicEventManager* Events = Cast<AVornicEventManager>(GetOuter());
	if (Events)
	{
		if (!TargetNode)
		{
			TargetNode = Events->GetDynamicNode(TargetNodeGUID);
		}
		if (!SourceNode)
		{
			SourceNode = Events->GetDynamicNode(SourceNodeGUID);
		}
	}
	return TargetNode != nullptr && SourceNode != nullptr;
}
