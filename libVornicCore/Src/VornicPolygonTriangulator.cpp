#include "VornicPolygonTriangulator.h"

#include <atomic>

namespace Vornic
{

namespace
{
std::atomic<CVornicPolygonTriangulator*> g_instance{nullptr};
}

CVornicPolygonTriangulator* CVornicPolygonTriangulator::GetInstance()
{
	CVornicPolygonTriangulator* current = g_instance.load();
	if (current != nullptr)
		return current;
	// The default instance lives for the whole process.
	static CVornicPolygonTriangulator defaultInstance;
	CVornicPolygonTriangulator* expected = nullptr;
	g_instance.compare_exchange_strong(expected, &defaultInstance);
	return g_instance.load();
}

void CVornicPolygonTriangulator::SetInstance(CVornicPolygonTriangulator* instance)
{
	g_instance.store(instance);
}

void CVornicPolygonTriangulator::AddPolygonToObject(CVornic3DObject*, std::vector<int>)
{
}

} // namespace Vornic
