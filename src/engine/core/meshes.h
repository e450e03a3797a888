// Triangle meshes on the CPU: the built-in shapes and glTF files. No GL here: physics builds its
// mesh colliders from the same meshes in headless runs.
//
// Conventions (our world: left-handed, y up, z forward, x right): every triangle (a, b, c) of a
// mesh has cross(b - a, c - a) pointing out of the surface, the side it is seen from. Built-in
// shapes have their pivot at the centre:
//   "box"      1 x 1 x 1
//   "plane"    10 x 10 in x and z, facing +y, 10 x 10 cells
//   "quad"     1 x 1 in x and y, facing -z (toward a camera that looks along +z)
//   "cylinder" radius 0.5, height 2 along y, capped
//   "sphere"   radius 0.5
//   "capsule"  radius 0.5, height 2 along y
#pragma once

#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "platform/render.h"

namespace gloam {

// The built-in shape of that name, or null when there is none.
std::shared_ptr<Mesh> makeBuiltinMesh(const std::string& name);
bool isBuiltinMesh(const std::string& name);

// Every triangle of every primitive of a glTF file (.gltf or .glb) with the node transforms of its
// default scene applied, converted to our coordinates. Null with `error` naming the file and the
// problem when the file cannot be read or holds no triangles. The files it names (buffers, images)
// must lie in its folder or below.
std::shared_ptr<Mesh> loadGltfMesh(const std::string& path, const std::string& name, std::string& error);
// The same for <root>/<relative>, a model of the assets folder `root`: the files it names may lie
// anywhere in that folder, never outside it (see readAssetFile).
std::shared_ptr<Mesh> loadGltfAsset(const std::string& root, const std::string& relative,
                                    const std::string& name, std::string& error);

// Recomputes boundsMin and boundsMax from the positions.
void computeBounds(Mesh& mesh);
// Fills missing normals with smooth vertex normals from the triangles.
void computeNormals(Mesh& mesh);

// AssetKind::Mesh: a built-in shape by name, or a glTF file under <assets>/models by its file name
// ("chair.glb", "props/door.gltf").
void registerMeshProvider(Assets& assets);

}  // namespace gloam
