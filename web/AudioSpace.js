// Where the browser's OpenAL puts the listener and its sources. The compiler's OpenAL places the
// listener, and every source with it, each time one of the listener's values is set (the game
// sets its position and its orientation every frame), and it reads and writes the Web Audio
// parameters one by one to do so: every read and every write is a call into the browser that
// costs more than the arithmetic. These take the same steps but remember what each parameter was
// last given and leave it alone when the new value is the same, so a frame writes only what moved.
// (Appended to the compiler's own script with --post-js: AL is its OpenAL state.)
(function () {
  if (typeof AL === 'undefined') return;
  function put(param, value) {
    if (param.rungsValue !== value) {
      param.value = value;
      param.rungsValue = value;
    }
  }

  AL.updateListenerSpace = function (ctx) {
    var listener = ctx.audioCtx.listener;
    var place = ctx.listener;
    if (listener.positionX) {
      put(listener.positionX, place.position[0]);
      put(listener.positionY, place.position[1]);
      put(listener.positionZ, place.position[2]);
    } else {
      listener.setPosition(place.position[0], place.position[1], place.position[2]);
    }
    if (listener.forwardX) {
      put(listener.forwardX, place.direction[0]);
      put(listener.forwardY, place.direction[1]);
      put(listener.forwardZ, place.direction[2]);
      put(listener.upX, place.up[0]);
      put(listener.upY, place.up[1]);
      put(listener.upZ, place.up[2]);
    } else {
      listener.setOrientation(place.direction[0], place.direction[1], place.direction[2],
                              place.up[0], place.up[1], place.up[2]);
    }
    for (var i in ctx.sources) AL.updateSourceSpace(ctx.sources[i]);
  };

  function inverseMagnitude(x, y, z) {
    var length = Math.sqrt(x * x + y * y + z * z);
    return length < Number.EPSILON ? 0.0 : 1.0 / length;
  }

  AL.updateSourceSpace = function (src) {
    var panner = src.panner;
    if (!panner) return;
    var posX = src.position[0], posY = src.position[1], posZ = src.position[2];
    var dirX = src.direction[0], dirY = src.direction[1], dirZ = src.direction[2];
    var listener = src.context.listener;
    var lPosX = listener.position[0], lPosY = listener.position[1], lPosZ = listener.position[2];
    if (src.relative) {
      // A source relative to the listener: its place in the listener's frame (forward is -z),
      // turned into the world's and moved to the listener.
      var bX = -listener.direction[0], bY = -listener.direction[1], bZ = -listener.direction[2];
      var uX = listener.up[0], uY = listener.up[1], uZ = listener.up[2];
      var inv = inverseMagnitude(bX, bY, bZ);
      bX *= inv; bY *= inv; bZ *= inv;
      inv = inverseMagnitude(uX, uY, uZ);
      uX *= inv; uY *= inv; uZ *= inv;
      var rX = uY * bZ - uZ * bY, rY = uZ * bX - uX * bZ, rZ = uX * bY - uY * bX;
      inv = inverseMagnitude(rX, rY, rZ);
      rX *= inv; rY *= inv; rZ *= inv;
      uX = bY * rZ - bZ * rY; uY = bZ * rX - bX * rZ; uZ = bX * rY - bY * rX;
      var oX = dirX, oY = dirY, oZ = dirZ;
      dirX = oX * rX + oY * uX + oZ * bX;
      dirY = oX * rY + oY * uY + oZ * bY;
      dirZ = oX * rZ + oY * uZ + oZ * bZ;
      oX = posX; oY = posY; oZ = posZ;
      posX = oX * rX + oY * uX + oZ * bX + lPosX;
      posY = oX * rY + oY * uY + oZ * bY + lPosY;
      posZ = oX * rZ + oY * uZ + oZ * bZ + lPosZ;
    }
    if (panner.positionX) {
      put(panner.positionX, posX);
      put(panner.positionY, posY);
      put(panner.positionZ, posZ);
    } else {
      panner.setPosition(posX, posY, posZ);
    }
    if (panner.orientationX) {
      put(panner.orientationX, dirX);
      put(panner.orientationY, dirY);
      put(panner.orientationZ, dirZ);
    } else {
      panner.setOrientation(dirX, dirY, dirZ);
    }

    // The pitch shift of a source moving against the listener (OpenAL 1.1's Doppler formula).
    var oldShift = src.dopplerShift;
    var velX = src.velocity[0], velY = src.velocity[1], velZ = src.velocity[2];
    var lVelX = listener.velocity[0], lVelY = listener.velocity[1], lVelZ = listener.velocity[2];
    if (posX === lPosX && posY === lPosY && posZ === lPosZ || velX === lVelX && velY === lVelY && velZ === lVelZ) {
      src.dopplerShift = 1.0;
    } else {
      var speedOfSound = src.context.speedOfSound;
      var dopplerFactor = src.context.dopplerFactor;
      var slX = lPosX - posX, slY = lPosY - posY, slZ = lPosZ - posZ;
      var magSl = Math.sqrt(slX * slX + slY * slY + slZ * slZ);
      var vls = Math.min((slX * lVelX + slY * lVelY + slZ * lVelZ) / magSl, speedOfSound / dopplerFactor);
      var vss = Math.min((slX * velX + slY * velY + slZ * velZ) / magSl, speedOfSound / dopplerFactor);
      src.dopplerShift = (speedOfSound - dopplerFactor * vls) / (speedOfSound - dopplerFactor * vss);
    }
    if (src.dopplerShift !== oldShift) AL.updateSourceRate(src);
  };
})();
