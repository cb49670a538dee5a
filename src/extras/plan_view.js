(function () {
  var area = document.getElementById("plan-area"), pick = document.getElementById("plan-zoom");
  if (!area || !pick) return;
  var W = +area.getAttribute("width"), H = +area.getAttribute("height");
  var zoomW = +area.getAttribute("data-zoom-width");
  var bar = document.getElementById("scale-bar");
  var perUnit = +bar.getAttribute("data-px-per-unit");
  function each(selector, f) { Array.prototype.forEach.call(area.querySelectorAll(selector), f); }
  function nice(most) {
    var p = Math.pow(10, Math.floor(Math.log(most) / Math.LN10));
    return most >= 5 * p ? 5 * p : most >= 2 * p ? 2 * p : p;
  }
  function show(range) {
    var k = 1, box = [0, 0, W, H];
    each("circle.monument", function (c) {
      if (c.getAttribute("data-range") !== range || !(zoomW < W)) return;
      k = W / zoomW;
      box = [+c.getAttribute("cx") - W / k / 2, +c.getAttribute("cy") - H / k / 2, W / k, H / k];
    });
    area.setAttribute("viewBox", box.join(" "));
    each("circle", function (c) { c.setAttribute("r", 4 / k); });
    each("rect", function (r) {
      r.setAttribute("width", 5 / k); r.setAttribute("height", 5 / k);
      r.setAttribute("x", +r.getAttribute("data-cx") - 2.5 / k);
      r.setAttribute("y", +r.getAttribute("data-cy") - 2.5 / k);
    });
    each("text", function (t) {
      t.setAttribute("font-size", 12 / k);
      t.setAttribute("x", +t.getAttribute("data-cx") - 6 / k);
      t.setAttribute("y", +t.getAttribute("data-cy") - 6 / k);
      t.setAttribute("stroke-width", 3 / k);
      t.style.display = k === 1 && t.hasAttribute("data-crowded") ? "none" : "inline";
    });
    var length = nice(0.4 * (W - 80) / (perUnit * k)), px = length * perUnit * k;
    bar.setAttribute("data-length", length);
    document.getElementById("scale-whole").setAttribute("width", px);
    document.getElementById("scale-half").setAttribute("width", px / 2);
    var end = document.getElementById("scale-end");
    end.setAttribute("x", +end.getAttribute("data-x0") + px);
    end.textContent = length + " " + bar.getAttribute("data-unit");
  }
  pick.addEventListener("change", function () { show(pick.value); });
  var m = /(?:^#|&)zoom=([^&]*)/.exec(window.location.hash);
  if (m) {
    pick.value = decodeURIComponent(m[1]);
    show(pick.value);
  }
})();
