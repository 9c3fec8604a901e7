# Build speed: the shared precompiled engine core headers, and the files that stay out of unity
# batches or precompiled headers.
#
# Every target set up by vornic_target_defaults that sees the engine's core headers reuses one
# precompiled header instead of parsing them again in each of its files. The headers are compiled
# once per kind of consumer, in a small host target of their own: CoreMinimal.h (with the standard
# headers it brings, most of what any of our files reads) in a -fPIC form for libraries and a -fPIE
# form for executables, and for test programs with GoogleTest's header as well. A precompiled header is only used with the flags it was made with,
# so the hosts get the same flags as the targets that reuse them.

# ccache caches files built with a precompiled header only when told to overlook what it cannot see
# through one (macros defined before it, time macros). The setting in force is kept and the two
# needed words are added to it.
function(vornic_pch_ccache_launcher)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    return()
  endif()
  list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 ccache)
  execute_process(COMMAND "${ccache}" --get-config=sloppiness OUTPUT_VARIABLE sloppiness
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    return()
  endif()
  string(REPLACE " " "" sloppiness "${sloppiness}")
  string(REPLACE "," ";" words "${sloppiness}")
  set(missing OFF)
  foreach(word pch_defines time_macros)
    if(NOT word IN_LIST words)
      list(APPEND words ${word})
      set(missing ON)
    endif()
  endforeach()
  if(missing)
    list(JOIN words "," sloppiness)
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_SLOPPINESS=${sloppiness}" ${CMAKE_CXX_COMPILER_LAUNCHER} PARENT_SCOPE)
  endif()
endfunction()

# The targets a target links, directly (all of its own) and through their usage requirements.
function(_vornic_link_closure target out)
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item MATCHES "^\\$<TARGET_NAME_IF_EXISTS:(.+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item MATCHES "\\$<" OR NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased "${item}" ALIASED_TARGET)
    if(aliased)
      set(item "${aliased}")
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    get_target_property(next "${item}" INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The host of one kind of precompiled header, made the first time a target needs it.
function(_vornic_pch_host kind test out)
  set(host "VornicPch_${kind}")
  if(test)
    string(APPEND host "_test")
  endif()
  set(${out} ${host} PARENT_SCOPE)
  if(TARGET ${host})
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/VornicPch/${host}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Hosts the precompiled header ${host}.\n")
  add_library(${host} OBJECT "${source}")
  if(kind STREQUAL "exe")
    set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${host} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  set(headers <CoreMinimal.h>)
  set(deps EngineCore)
  if(test)
    list(APPEND headers <gtest/gtest.h>)
    list(APPEND deps GTest::gtest)
  endif()
  target_link_libraries(${host} PRIVATE ${deps})
  _vornic_compile_flags(${host})
  target_precompile_headers(${host} PRIVATE ${headers})
endfunction()

# Files that are compiled on their own rather than in a unity batch: a name local to the file (in
# an unnamed namespace, or static) that a neighbour in the batch defines too, an overload that
# makes a neighbour's call ambiguous or takes it over, or a system header whose macros clash with
# the engine's names (<sys/socket.h>'s PF_MAX), explicit instantiations of members that a
# neighbour's explicit instantiation of their whole class repeats (clang refuses the second), or a
# batch so large that the compiler runs out of source locations and numbers lines wrongly (a
# generated body is then looked up under the wrong line). Paths from the top of the source tree.
set(VORNIC_UNITY_EXCLUDED
  Source/VornicRIZiziri/Private/System/VornicLocalPackage.cpp
  Source/VornicRIZiziri/Private/Managers/VornicUIManagerVRMenu.cpp
  Plugins/VornicLiveKit/Source/VornicLiveKit/FfiTests/LiveKitFfiTest.cpp
  Source/SampleScene/Tests/ViewerStartTest.cpp
  Benchmarks/Rendering/MinimalGLProgram.cpp
  Source/VornicRIZiziri/Private/Characters/VornicVRActor.cpp
  Source/VornicRIZiziri/Private/Collab/VornicCollabManagerRelay.cpp
  Source/VornicRIZiziri/Tests/Collab/LobbyTrustTest.cpp
  Source/VornicRIZiziri/Tests/DEZ/LearningStatementsTest.cpp
  Source/VornicRIZiziri/Tests/SceneUI/UIManagerScreensPictureTest.cpp
  Engine/Audio/Tests/AudioTest.cpp
  Engine/Launch/Tests/LaunchWindowTest.cpp
  Engine/Core/Private/Console/ConsoleManager.cpp
  Engine/Core/Private/HAL/PlatformProcess.cpp
  Engine/Core/Private/Math/MathStrings.cpp
  Engine/Core/Tests/Files/PathsTest.cpp
  Engine/Core/Tests/Platform/HashTest.cpp
  Engine/Core/Tests/Platform/ProcessTest.cpp
  Engine/Core/Tests/Strings/ParseEncodingTest.cpp
  Engine/Core/Tests/Strings/StringTest.cpp
  Engine/Engine/Private/Kismet/KismetSystemLibrary.cpp
  Engine/Engine/Tests/StaticMesh/StaticMeshTest.cpp
  Engine/Json/Private/Dom/JsonValue.cpp
  Engine/Media/Tests/MediaTest.cpp
  Engine/Slate/Private/Widgets/LeafWidgets.cpp
  Engine/Slate/Private/Widgets/ScrollBox.cpp
  Engine/UMG/Private/InputWidgets.cpp
  Engine/UMG/Private/WidgetAutomation.cpp
  Engine/UMG/RenderTests/WidgetPictureTest.cpp
  Engine/UMG/Tests/UMGWrappersTest.cpp
  Engine/WebBrowser/Tests/WebBrowserPageTest.cpp
  Engine/XMPP/Tests/XmppConnectionTest.cpp
  Plugins/OnlineSubsystemVornic/Source/OnlineSubsystemVornic/Private/OnlineIdentityVornic.cpp
  Plugins/OnlineSubsystemVornic/Source/OnlineSubsystemVornic/Private/OnlinePartyVornicTypes.cpp
  Plugins/UnLua/Source/UnLua/Private/UnLuaPatterns.cpp
  Plugins/VornicCore/Source/VornicCore/Private/Managers/VornicPathsManager.cpp
  Plugins/VornicCore/Source/VornicCore/Tests/Package/VRPackageManagerTests.cpp
  Source/VornicRIZiziri/Private/Characters/AR/VornicMarkerlessARPawn.cpp
  Source/VornicRIZiziri/Private/Characters/Vornic360Character.cpp
  Source/VornicRIZiziri/Private/Characters/Vornic360CharacterHeadset.cpp
  Source/VornicRIZiziri/Private/Characters/VornicCommonCharacterTick.cpp
  Source/VornicRIZiziri/Private/Characters/VornicFingerCollisionOpenXR.cpp
  Source/VornicRIZiziri/Private/EventsSystems/Dynamic/VornicDynamicResponseScript.cpp
  Source/VornicRIZiziri/Private/EventsSystems/VornicEventManagerExpressions.cpp
  Source/VornicRIZiziri/Private/EventsSystems/VornicResponse.cpp
  Source/VornicRIZiziri/Private/GUI/VornicFreeInteractionGUIActor.cpp
  Source/VornicRIZiziri/Private/Interaction/VornicSceneBuildingMode.cpp
  Source/VornicRIZiziri/Private/LuaHelpers/VornicLuaManagerServices.cpp
  Source/VornicRIZiziri/Private/Materials/VornicMaterialJson.cpp
  Source/VornicRIZiziri/Private/Networking/VornicAddressFilter.cpp
  Source/VornicRIZiziri/Private/Networking/VornicNetwork.cpp
  Source/VornicRIZiziri/Private/SceneNodes/VornicTransformNodeTransforms.cpp
  Source/VornicRIZiziri/Private/Tools/VornicResourcesUtilsImages.cpp
  Source/VornicRIZiziri/Private/Tools/VornicResourcesUtilsPackages.cpp
  Source/VornicRIZiziri/Private/Tools/VornicVRAnnotationConnector.cpp
  Source/VornicRIZiziri/Tests/AI/AgentTurnsTest.cpp
  Source/VornicRIZiziri/Tests/Actions/ClimbActionTest.cpp
  Source/VornicRIZiziri/Tests/Actions/DockActionTest.cpp
  Source/VornicRIZiziri/Tests/Actions/GrabActionTest.cpp
  Source/VornicRIZiziri/Tests/Actions/SequenceRailRoomTest.cpp
  Source/VornicRIZiziri/Tests/Characters/UserAvatarsTest.cpp
  Source/VornicRIZiziri/Tests/Characters/UserVoiceTest.cpp
  Source/VornicRIZiziri/Tests/Data/VornicSceneRegistryTest.cpp
  Source/VornicRIZiziri/Tests/Headset/HeadsetSticksTest.cpp
  Source/VornicRIZiziri/Tests/Headset/TrackpadPawnTest.cpp
  Source/VornicRIZiziri/Tests/Loading/LegacyLogicLoadTest.cpp
  Source/VornicRIZiziri/Tests/Loading/LoadingFlowTest.cpp
  Source/VornicRIZiziri/Tests/Loading/PlacementActorTest.cpp
  Source/VornicRIZiziri/Tests/Loading/SampleKeySwapTest.cpp
  Source/VornicRIZiziri/Tests/Readers/MeshFilesReadTest.cpp
  Source/VornicRIZiziri/Tests/Resources/WaveFilesTest.cpp
  Source/VornicRIZiziri/Tests/Save/DocumentWriterVRDataTest.cpp
  Source/VornicRIZiziri/Tests/Save/SceneSaveTest.cpp
  Source/VornicRIZiziri/Tests/System/VornicLaunchDataTest.cpp
  VornicVRShowroom/src/VornicNetworkClientManager.cpp
  VornicVRShowroom/src/VornicZip.cpp
  libVornicCore/Src/VornicBasicCameraFitting.cpp
  libVornicCore/Src/VornicSceneNodeQuery.cpp
  libVornicCore/Tests/MatrixAndCameras/MatrixTests.cpp
  libVornicCore/Tests/Paths/PathTests.cpp
  libVornicCore/Tests/SimArchive/WholeDocumentTests.cpp
)

# Files that are compiled without the precompiled core headers, which every other file reads
# first (and on their own, as a neighbour in a batch would read them first too): files that must
# include a library before the engine's macros (check, verify) exist, or that declare overloads the
# engine's templates must see before their definition.
set(VORNIC_PCH_EXCLUDED
  Benchmarks/RoomRelay/RelayIntakeBenchmark.cpp
  Benchmarks/RoomRelay/RoomRelayBenchmark.cpp
  Engine/Core/Tests/Containers/MapSetTest.cpp
  Engine/Net/Private/IpNetDriver.cpp
  Engine/WebSockets/Private/BeastWebSocket.cpp
  Engine/WebSockets/Tests/WebSocketsTest.cpp
  Tests/Fixtures/Private/HealthCheckPeer.cpp
  Tests/Fixtures/Private/TestServers.cpp
  Tests/Fixtures/WebService/WebServiceStandIn.cpp
)

# For each of our targets: the exclusions above on its files, and the precompiled core headers.
# Run once every target exists (deferred to the end of the top-level folder).
function(vornic_apply_build_speed)
  get_property(targets GLOBAL PROPERTY VORNIC_OWN_TARGETS)
  list(TRANSFORM VORNIC_UNITY_EXCLUDED PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE unity_excluded)
  list(TRANSFORM VORNIC_PCH_EXCLUDED PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE pch_excluded)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
      if(path IN_LIST unity_excluded OR path IN_LIST pch_excluded)
        set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      if(path IN_LIST pch_excluded)
        set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
  _vornic_apply_precompiled_headers("${targets}")
endfunction()

# Gives each of the targets that sees the core headers the precompiled header of its kind.
function(_vornic_apply_precompiled_headers targets)
  if(NOT VORNIC_PCH OR NOT TARGET EngineCore)
    return()
  endif()
  # Under ThreadSanitizer the protobuf users build with __SANITIZE_THREAD__ undefined (see
  # Source/VornicProtoBuf), which a header precompiled with it defined does not allow.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
    return()
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    # The module whose headers are precompiled builds without them (the hosts link it).
    if(own OR reuse OR NOT pic OR type STREQUAL "INTERFACE_LIBRARY" OR target STREQUAL "EngineCore")
      continue()
    endif()
    _vornic_link_closure(${target} closure)
    if(NOT "EngineCore" IN_LIST closure)
      continue()
    endif()
    set(kind lib)
    if(type STREQUAL "EXECUTABLE")
      set(kind exe)
    endif()
    set(test OFF)
    if("GTest::gtest" IN_LIST closure)
      set(test ON)
    endif()
    _vornic_pch_host(${kind} ${test} host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endforeach()
endfunction()
