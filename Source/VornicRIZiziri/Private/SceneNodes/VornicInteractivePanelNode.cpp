#include "SceneNodes/VornicInteractivePanelNode.h"

void AVornicInteractivePanelNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	bPanelBuilt = !HTML.IsEmpty() && PanelSize.X > 0.0 && PanelSize.Y > 0.0;
}
