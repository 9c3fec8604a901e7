#pragma once

#include "VornicString.h"

namespace Vornic
{

class CVornicDataMembersManager;
class CVornicSceneNode;

// Replaceable hook that the library notifies when an object changes, so that a host view can refresh.
class CVornicEventWatcher
{
public:
	virtual ~CVornicEventWatcher();
	virtual void OnNameChanged(CVornicDataMembersManager* object, CVornicString name);
	virtual void OnPreviewImageChanged(CVornicDataMembersManager* object, CVornicString name);
	virtual void UpdateNode(CVornicSceneNode* node);

	static CVornicEventWatcher* getInstance();
	// A null watcher is ignored; the previous watcher stays alive.
	static void SetInstance(CVornicEventWatcher* watcher);

private:
	static CVornicEventWatcher* m_pInstance;
};

} // namespace Vornic
